// The one failure value of the libraries: what failed, a code, a message and the site that
// failed. Every stage returns it at once on its first problem, so the first problem still ends the
// run; only a program's main turns it into a report (in its own words and form) and an exit
// status.
#ifndef KESTRUNE_BASE_STATUS_H_
#define KESTRUNE_BASE_STATUS_H_

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace kestrune {

// What failed. The program that reports a failure chooses its form by this.
enum class FailureKind : std::uint8_t {
  kNone,         // success
  kLine,         // a line of the input is malformed; the failure knows the line
  kBuild,        // what the input describes cannot be made (laid out, its parts read)
  kCheck,        // the input is incomplete or inconsistent
  kInOut,        // a file operation failed
  kOutOfMemory,  // memory could not be had
};

// Success is a null pointer and a kind byte, so making, testing, moving and dropping a success
// costs next to nothing on the hot paths that return one for every script line; the details of a
// failure live out of line. An out-of-memory failure carries no details at all, so it can still be
// made when nothing more can be allocated.
class [[nodiscard]] Status {
 public:
  Status() = default;  // success

  Status(const Status& other)
      : kind_(other.kind_),
        site_(other.site_),
        detail_(other.detail_ ? std::make_unique<Detail>(*other.detail_) : nullptr) {}
  Status(Status&& other) noexcept = default;
  Status& operator=(const Status& other) {
    if (this != &other) *this = Status(other);
    return *this;
  }
  Status& operator=(Status&& other) noexcept = default;
  ~Status() = default;

  // REQUIRES: kind != kNone. `code` is the kind's own error code; `message` the whole text of
  // what went wrong; `site` a number, opaque here, that the failing layer gives the place that
  // failed, 0 for none.
  static Status Failure(FailureKind kind, int code, std::string message, std::uint32_t site = 0) {
    Status status;
    status.kind_ = kind;
    status.site_ = site;
    status.detail_ = std::make_unique<Detail>(Detail{code, 0, std::move(message), {}});
    return status;
  }

  // Memory could not be had at `site`: kind kOutOfMemory, code 0, message "Out of memory".
  // Allocates nothing.
  static Status OutOfMemory(std::uint32_t site) noexcept {
    Status status;
    status.kind_ = FailureKind::kOutOfMemory;
    status.site_ = site;
    return status;
  }

  bool ok() const { return kind_ == FailureKind::kNone; }
  FailureKind kind() const { return kind_; }
  int code() const { return detail_ ? detail_->code : 0; }
  const std::string& message() const { return detail_ ? detail_->message : FixedMessage(); }
  std::uint32_t site() const { return site_; }

  // The script line a line error belongs to; set by the reading loop, which counts the lines.
  std::int64_t line() const { return detail_ ? detail_->line : 0; }

  // What a person needs to fix the problem, beyond the report: lines of text without line ends,
  // each a fact (which file, which song, the system's reason). Never part of the report itself.
  const std::vector<std::string>& hints() const { return detail_ ? detail_->hints : NoHints(); }
  // REQUIRES: !ok(). Adds a line to the hints; a failure without details takes none.
  void AddHint(std::string line) {
    if (detail_) detail_->hints.push_back(std::move(line));
  }
  // REQUIRES: !ok(). A failure without details gains them here, when memory allows.
  void set_line(std::int64_t line) {
    if (!detail_) {
      detail_.reset(new (std::nothrow) Detail{0, 0, std::string(), {}});
      if (!detail_) return;
      detail_->message = FixedMessage();  // fits the string's own buffer: nothing to allocate
    }
    detail_->line = line;
  }

 private:
  struct Detail {
    int code;
    std::int64_t line;
    std::string message;
    std::vector<std::string> hints;
  };

  static const std::vector<std::string>& NoHints() {
    static const std::vector<std::string> kNone;
    return kNone;
  }

  // The message of a failure without details: only the out-of-memory failure has none, and
  // success has an empty one.
  const std::string& FixedMessage() const {
    static const std::string kNoMessage;
    static const std::string kOutOfMemory = "Out of memory";
    return kind_ == FailureKind::kOutOfMemory ? kOutOfMemory : kNoMessage;
  }

  FailureKind kind_ = FailureKind::kNone;
  std::uint32_t site_ = 0;
  std::unique_ptr<Detail> detail_;  // null on success and for the out-of-memory failure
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

#endif  // KESTRUNE_BASE_STATUS_H_
