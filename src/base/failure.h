// The failure that is its message alone: a description that is incomplete or inconsistent.
#ifndef KESTRUNE_BASE_FAILURE_H_
#define KESTRUNE_BASE_FAILURE_H_

#include <string>

#include "base/status.h"

namespace kestrune {

// A failure of kind kCheck with `message`.
Status FailWith(std::string message);

}  // namespace kestrune

#endif  // KESTRUNE_BASE_FAILURE_H_
