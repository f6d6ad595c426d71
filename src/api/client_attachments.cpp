/*
 * Reads local files whole into memory and uploads them one after another, returning the paths the
 * host stored them under. The same display name serves the upload and the error texts, so a
 * message names the file and not its full local path.
 */
#include "api/client_attachments.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "api/client_documents.hpp"
#include "core/text.hpp"

namespace api::client {
namespace {

// The file's bytes, or the system's reason it cannot be read.
core::Result<std::string> read_whole(const std::filesystem::path& path, const std::string& name) {
  // Closes the file on every return; the deleter is not run for a null pointer, so a failed open
  // needs no special case.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return core::fail(name + ": " + std::strerror(errno));
  std::string bytes;
  char buf[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
    bytes.append(buf, n);
    // A short read means the end or an error, which ferror tells apart below. A file of exactly
    // 65536 bytes takes a second read that returns 0.
    if (n < sizeof buf) break;
  }
  if (std::ferror(f.get())) return core::fail(name + ": " + std::strerror(errno));
  return bytes;
}

}  // namespace

std::string attachment_upload_name(const std::filesystem::path& path) {
  // For "/a/b/" the file name is empty, so the parent "/a/b" is used and gives "b"; "/" has no
  // name to give.
  std::filesystem::path p = path;
  // A trailing separator names the folder before it.
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  const auto name = p.filename();
  if (name.empty() || name == ".." || name == ".") return "attachment";
  return core::lossy_utf8(name.string());
}

std::optional<std::string> unreadable_local_file(const std::vector<std::filesystem::path>& paths) {
  for (const auto& p : paths) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(p.c_str(), "rb"), &std::fclose);
    if (!f) return attachment_upload_name(p) + ": " + std::strerror(errno);
  }
  return std::nullopt;
}

core::Result<std::vector<std::string>> upload_attachments(const Client& client,
                                                          const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> stored;
  stored.reserve(paths.size());
  for (const auto& p : paths) {
    const std::string name = attachment_upload_name(p);
    auto bytes = read_whole(p, name);
    if (!bytes) return core::fail(bytes.error());
    auto path = put_attachment(client, name, std::move(*bytes));
    if (!path) return std::unexpected(std::move(path.error()));
    // Appended only after a successful upload, so positions match those in paths.
    stored.push_back(std::move(*path));
  }
  return stored;
}

}  // namespace api::client
