/*
 * Makes a message alone into a kCheck failure, code and site 0.
 */
#include "base/failure.h"

#include <utility>

namespace kestrune {

Status FailWith(std::string message) {
  return Status::Failure(FailureKind::kCheck, 0, std::move(message));
}

}  // namespace kestrune
