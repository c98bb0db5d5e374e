// The one failure value of the program. Every stage returns it at once on its first problem, so
// the first problem still ends the run; only the driver's main turns it into a report and an exit
// status.
#ifndef KESTRUNE_MODEL_STATUS_H_
#define KESTRUNE_MODEL_STATUS_H_

#include <cstdint>
#include <string>
#include <utility>

namespace kestrune {

// Which report a failure ends the run with.
enum class FailureKind : std::uint8_t {
  kNone,         // success
  kLine,         // a malformed script line: "Error in line number N: ..."
  kBuild,        // a layout or block-file problem: "Error: ..."
  kCheck,        // an incomplete description: the message alone
  kInOut,        // a failed file operation: the two-line EInOutError report
  kOutOfMemory,  // memory could not be had: the two-line EOutOfMemory report
};

class [[nodiscard]] Status {
 public:
  Status() = default;  // success

  // REQUIRES: kind != kNone. `code` is the kind's own error code; `message` the complete text of
  // the report's message; `site` a fixed number naming the place that failed (shown by the
  // two-line reports).
  static Status Failure(FailureKind kind, int code, std::string message, std::uint32_t site = 0) {
    Status status;
    status.kind_ = kind;
    status.code_ = code;
    status.message_ = std::move(message);
    status.site_ = site;
    return status;
  }

  bool ok() const { return kind_ == FailureKind::kNone; }
  FailureKind kind() const { return kind_; }
  int code() const { return code_; }
  const std::string& message() const { return message_; }
  std::uint32_t site() const { return site_; }

  // The script line a line error belongs to; set by the reading loop, which counts the lines.
  std::int64_t line() const { return line_; }
  void set_line(std::int64_t line) { line_ = line; }

 private:
  FailureKind kind_ = FailureKind::kNone;
  int code_ = 0;
  std::uint32_t site_ = 0;
  std::int64_t line_ = 0;
  std::string message_;
};

// A value or the failure that prevented it. T must be default-constructible.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}          // NOLINT: implicit, like a plain return
  Result(Status status) : status_(std::move(status)) {}  // NOLINT; REQUIRES: !status.ok()

  bool ok() const { return status_.ok(); }
  const Status& status() const& { return status_; }
  Status&& status() && { return std::move(status_); }
  // REQUIRES: ok()
  const T& value() const& { return value_; }
  T& value() & { return value_; }
  T&& value() && { return std::move(value_); }

 private:
  Status status_;
  T value_{};
};

}  // namespace kestrune

#define KESTRUNE_RETURN_IF_ERROR(expr)                   \
  do {                                                   \
    ::kestrune::Status kestrune_status_ = (expr);        \
    if (!kestrune_status_.ok()) return kestrune_status_; \
  } while (false)

#endif  // KESTRUNE_MODEL_STATUS_H_
