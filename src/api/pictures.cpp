/*
 * Fetches pictures through two long-lived HTTP agents, one per function, each with its own time
 * limits. Both functions accept only 2xx answers, but one reduces every failure to none while the
 * other keeps the reason.
 */
#include "api/pictures.hpp"

#include <chrono>

#include "remote/http.hpp"

namespace api::pictures {

namespace {

constexpr std::chrono::milliseconds kPictureTimeout{10000};

// One agent for every picture of the process: its connections are reused between fetches.
remote::http::Agent& picture_agent() {
  // Built on the first fetch; the language makes that initialization happen once even when threads
  // race to it.
  static remote::http::Agent agent(remote::http::Options{kPictureTimeout, kPictureTimeout});
  return agent;
}

}  // namespace

std::optional<Picture> fetch_picture(const std::string& url, std::size_t limit) {
  auto answer = picture_agent().send("GET", url, {}, std::nullopt, kPictureTimeout, limit);
  if (!answer || answer->status < 200 || answer->status >= 300) return std::nullopt;
  return Picture{std::move(answer->content_type), std::move(answer->body)};
}

core::Result<std::string> fetch_web_image(const std::string& url) {
  static remote::http::Agent agent(remote::http::Options{std::chrono::milliseconds(5000), std::chrono::milliseconds(20000)});
  // No time limit is passed with the call, unlike in fetch_picture; the limits given to the agent
  // are the ones stated here.
  auto answer = agent.send("GET", url, {{"user-agent", "vasdel-desktop"}}, std::nullopt, std::nullopt, kWebImageLimit);
  if (!answer) return std::unexpected(std::move(answer.error()));
  if (answer->status < 200 || answer->status >= 300) return core::fail(url + " answered " + std::to_string(answer->status));
  return std::move(answer->body);
}

}  // namespace api::pictures
