#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace core {

// The error of a host call that the host answered: a failed status with the host's message, or
// the device not (or no longer) being paired. Callers look at it to tell a 404 from other failures.
struct HostApiError {
  struct Status {
    int status = 0;
    std::string message;
    bool operator==(const Status&) const = default;
  };
  struct Unauthorized {
    bool operator==(const Unauthorized&) const = default;
  };

  std::variant<Status, Unauthorized> kind;

  static HostApiError status(int status, std::string message);
  static HostApiError unauthorized();

  bool is_unauthorized() const { return std::holds_alternative<Unauthorized>(kind); }
  // The HTTP status of a `Status` error; nothing for `Unauthorized`.
  std::optional<int> http_status() const;
  // The text every view shows for a failed host call.
  std::string describe() const;
  // Names the variant and its fields, for logs.
  std::string debug() const;

  bool operator==(const HostApiError&) const = default;
};

// The program's general error value: a message, optionally a host error travelling unchanged
// inside it, optionally the error it wraps. The message of a wrapping error is its own; the
// wrapped chain stays reachable for callers that look for a host error further down.
class AppError {
 public:
  AppError() = default;
  explicit AppError(std::string message) : message_(std::move(message)) {}
  AppError(HostApiError host);  // NOLINT

  static AppError msg(std::string message) { return AppError(std::move(message)); }
  // A new error with `message` whose cause is `cause`.
  static AppError wrap(AppError cause, std::string message);

  const std::string& message() const { return message_; }
  // The host error carried by this error or by any error it wraps.
  const HostApiError* host_error() const;
  const AppError* cause() const { return cause_.get(); }
  // "message: cause message: ..." for logs.
  std::string chain() const;

 private:
  std::string message_;
  std::optional<HostApiError> host_;
  std::shared_ptr<const AppError> cause_;
};

template <typename T>
using Result = std::expected<T, AppError>;

inline std::unexpected<AppError> fail(std::string message) {
  return std::unexpected(AppError(std::move(message)));
}
inline std::unexpected<AppError> fail(AppError error) { return std::unexpected(std::move(error)); }

// Ends the program with `message` on standard error: for broken internal invariants only.
[[noreturn]] void fatal(std::string_view message);

}  // namespace core
