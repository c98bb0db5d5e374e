// What a step of the build comes to, for tables of cases that name their error codes: accepted,
// or refused with a line error or a build error (written `kBadNumber`, `kBlockFileNotOpenable`
// after `using enum`). A status of any other kind compares equal to none of these.
#ifndef KESTRUNE_TESTS_SUPPORT_OUTCOME_H_
#define KESTRUNE_TESTS_SUPPORT_OUTCOME_H_

#include <ostream>
#include <string>

#include "base/status.h"
#include "builder/build_errors.h"
#include "script/line_errors.h"

namespace kestrune::testing {

class Outcome {
 public:
  Outcome() = default;  // accepted
  // Implicit, so that a table's row holds the code's bare name.
  Outcome(LineErrorCode code)  // NOLINT
      : kind_(FailureKind::kLine),
        code_(static_cast<int>(code)),
        message_(LineErrorMessage(code)) {}
  Outcome(BuildErrorCode code)  // NOLINT
      : kind_(FailureKind::kBuild),
        code_(static_cast<int>(code)),
        message_(BuildErrorMessage(code)) {}

  // The kind and code of `status`; its message is kept for the printout of a mismatch.
  static Outcome Of(const Status& status) {
    Outcome outcome;
    outcome.kind_ = status.kind();
    outcome.code_ = status.code();
    outcome.message_ = status.message();
    return outcome;
  }
  template <typename T>
  static Outcome Of(const Result<T>& result) {
    return Of(result.status());
  }

  bool accepted() const { return kind_ == FailureKind::kNone; }
  bool operator==(const Outcome& other) const {
    return kind_ == other.kind_ && code_ == other.code_;
  }

  // "accepted", "line error 3 (Can not evalute numeric value)", "build error 1 (...)".
  friend void PrintTo(const Outcome& outcome, std::ostream* out) {
    switch (outcome.kind_) {
      case FailureKind::kNone:
        *out << "accepted";
        return;
      case FailureKind::kLine:
        *out << "line error ";
        break;
      case FailureKind::kBuild:
        *out << "build error ";
        break;
      default:
        *out << "failure of kind " << static_cast<int>(outcome.kind_) << ", code ";
    }
    *out << outcome.code_ << " (" << outcome.message_ << ")";
  }

 private:
  FailureKind kind_ = FailureKind::kNone;
  int code_ = 0;
  std::string message_;
};

inline const Outcome kAccepted;

}  // namespace kestrune::testing

#endif  // KESTRUNE_TESTS_SUPPORT_OUTCOME_H_
