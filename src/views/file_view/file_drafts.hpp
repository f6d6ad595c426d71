#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "records/workspaces.hpp"
#include "ui/app.hpp"
#include "ui/kit/code_editor.hpp"

// The file edits in progress, one per pane, kept app-wide so that a file view built again for the
// same pane takes its editor back, and the workbench can ask before closing a pane with unsaved text.
namespace state::file_drafts {

// The text a draft was loaded or last saved with. It is never changed in place, only replaced, so
// a copy of a draft shares it: looking a draft up at every keystroke or render copies no file.
class BaseText {
 public:
  BaseText() = default;
  BaseText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
  BaseText(const char* text) : BaseText(std::string(text)) {}
  const std::string& str() const {
    static const std::string empty;
    return text_ ? *text_ : empty;
  }
  operator const std::string&() const { return str(); }
  std::size_t size() const { return str().size(); }
  friend bool operator==(const BaseText& a, std::string_view b) { return a.str() == b; }

 private:
  std::shared_ptr<const std::string> text_;
};

struct FileDraft {
  std::string path;    // the file the pane showed when the draft was stored
  BaseText base_text;  // the text as loaded from the host
  ui::View<ui::kit::CodeEditor> editor;  // keeps the editor, and the text typed, alive
  std::uint64_t file_stamp = 0;
  bool dirty = false;
  double base_mtime = 0;  // the file's modification time that base_text belongs to (sent with a save)
};

// An app global: absent until the first put_draft or mark_pane; every other call reads a missing
// store as empty and creates nothing.
class FileDrafts {
 public:
  static void put_draft(ui::App& app, std::string_view pane_id, std::optional<FileDraft> draft);
  // A copy of the pane's draft when it is for exactly this path; the stored one stays either way.
  static std::optional<FileDraft> find_draft(ui::App& app, std::string_view pane_id, std::string_view path);
  // The same draft in place, without a copy of its texts; valid until the store changes.
  static const FileDraft* draft_entry(ui::App& app, std::string_view pane_id, std::string_view path);
  static void set_dirty(ui::App& app, std::string_view pane_id, bool dirty);
  static bool is_dirty(ui::App& app, std::string_view pane_id);
  static bool any_dirty(ui::App& app, std::span<const std::string> pane_ids);
  static bool any_pane_dirty(ui::App& app, std::span<const records::PaneSummary> panes);
  static void clear_pane(ui::App& app, std::string_view pane_id);
  static void clear_panes(ui::App& app, std::span<const std::string> pane_ids);
  // The pane's editor changed: while its text is unsaved it is kept in the drafts file a moment
  // after the typing pauses (one copy of a long file a pause, not a keystroke), so that a closed
  // window, a crash or a restart loses none of it; it leaves the file once saved or dropped.
  static void edited(ui::App& app, std::string_view pane_id);
  // What the drafts file holds for the pane showing `path` from an earlier session: the text and
  // the file's modification time it was typed over. None for another path.
  struct Kept {
    std::string text;
    double base_mtime = 0;
  };
  static std::optional<Kept> kept_text(ui::App& app, std::string_view pane_id, std::string_view path);
  // Keeps the pane's unsaved text in the drafts file now.
  static void keep_now(ui::App& app, std::string_view pane_id);
  // A request, made before the pane's file view exists, that the view takes over once.
  static void mark_pane(ui::App& app, std::string_view pane_id);
  static bool take_pane_mark(ui::App& app, std::string_view pane_id);

  std::size_t draft_count() const { return drafts_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static FileDrafts* existing(ui::App& app);
  std::unordered_map<std::string, FileDraft, Hash, std::equal_to<>> drafts_;
  std::unordered_set<std::string, Hash, std::equal_to<>> marked_panes_;
  std::unordered_set<std::string, Hash, std::equal_to<>> keep_waiting_;  // panes whose text is kept soon
};

}  // namespace state::file_drafts
