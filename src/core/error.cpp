/*
 * Turns host failures into text and links errors into chains. An AppError made from a host error
 * keeps both; wrap() puts a new message in front, and host_error() and chain() walk from the
 * outermost error inward.
 */
#include "core/error.hpp"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

namespace core {

HostApiError HostApiError::status(int status, std::string message) {
  return HostApiError{Status{status, std::move(message)}};
}
HostApiError HostApiError::unauthorized() { return HostApiError{Unauthorized{}}; }

// message_ is declared before host_, so describe() runs before the host error is moved from.
AppError::AppError(HostApiError host) : message_(host.describe()), host_(std::move(host)) {}

std::optional<int> HostApiError::http_status() const {
  if (const auto* s = std::get_if<Status>(&kind)) return s->status;
  return std::nullopt;
}

std::string HostApiError::describe() const {
  if (const auto* s = std::get_if<Status>(&kind)) return s->message;
  return "This device was revoked or is not paired with this host: pair again with \"Add host\u2026\"";
}

std::string HostApiError::debug() const {
  if (const auto* s = std::get_if<Status>(&kind)) {
    // {:?} quotes and escapes the message, so a line break in it cannot split the log entry.
    return fmt::format("Status {{ status: {}, message: {:?} }}", s->status, s->message);
  }
  return "Unauthorized";
}

AppError AppError::wrap(AppError cause, std::string message) {
  AppError e(std::move(message));
  e.cause_ = std::make_shared<const AppError>(std::move(cause));
  return e;
}

const HostApiError* AppError::host_error() const {
  for (const AppError* e = this; e != nullptr; e = e->cause_.get()) {
    // The outermost host error wins; the pointer must not outlive this chain.
    if (e->host_) return &*e->host_;
  }
  return nullptr;
}

std::string AppError::chain() const {
  std::string out = message_;
  for (const AppError* e = cause_.get(); e != nullptr; e = e->cause_.get()) {
    out += ": ";
    out += e->message_;
  }
  return out;
}

void fatal(std::string_view message) {
  // The precision bounds the read, as a string_view need not end in a null byte.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace core
