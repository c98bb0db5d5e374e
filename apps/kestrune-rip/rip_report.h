// What kestrune-rip prints: the text report of a rip and its JSON object.
#ifndef KESTRUNE_APPS_KESTRUNE_RIP_RIP_REPORT_H_
#define KESTRUNE_APPS_KESTRUNE_RIP_RIP_REPORT_H_

#include <string>

#include "rip/rip.h"
#include "snapshot/snapshot.h"

namespace kestrune::rip {

// The findings of the trace and the plan, one line each, for the text report.
std::string FindingsText(const snapshot::Snapshot& snap, const RipOutcome& outcome);
// The same as one JSON object on a line.
std::string FindingsJson(const std::string& file, const snapshot::Snapshot& snap,
                         const RipOutcome& outcome);

}  // namespace kestrune::rip

#endif  // KESTRUNE_APPS_KESTRUNE_RIP_RIP_REPORT_H_
