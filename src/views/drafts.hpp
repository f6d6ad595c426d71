#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "records/saved_page.hpp"
#include "state/drafts_file.hpp"
#include "ui/app.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"

// What the user typed for the host and the host has not confirmed, app-wide: every place that
// sends typed text (the document editor, the issue page, comments, the composers, the forms and
// prompts) keeps its text here as it goes out and confirms it when the host took it. Kept texts
// are written to "drafts.json" (`state::drafts_file`) in the background, each change handing the
// writer only the draft it touched and the changes of one write's time going out together, so that a failed save, a closed window or a crash loses none of it, and the next start offers
// it again. The window asks before it closes while anything is unconfirmed (`any_unconfirmed`,
// which also counts the file panes' unsaved edits of `file_view/file_drafts.hpp`).
namespace views::drafts {

// An app global, loaded from the drafts file at its first use; observers hear of every change.
class Drafts {
 public:
  Drafts();
  ~Drafts();  // writes what is still waiting, on the calling thread

  // Keeps the text of `key` for the host shown, replacing what it held, and writes the list.
  static void keep(ui::App& app, std::string key, std::string label, std::vector<state::DraftField> fields);
  // The host took the text of `key`: its draft goes (and the list is written).
  static void confirm(ui::App& app, std::string_view key);
  // The host took `fields` for `key`: the draft goes when it still holds exactly them (text
  // kept since, by a later save, stays until its own answer).
  static void confirm_sent(ui::App& app, std::string_view key, const std::vector<state::DraftField>& fields);
  // The host shown's draft of `key`, valid until the next change; none without one.
  static const state::Draft* find(ui::App& app, std::string_view key);
  // The host shown's drafts, oldest first.
  static std::vector<state::Draft> of_shown_host(ui::App& app);

  // The host shown's drafts the first time the app asks (what its start offers again), none after.
  static std::vector<state::Draft> take_start_offer(ui::App& app);

  // Text typed for `key` that is not kept yet (a save waiting for its delay): the window asks
  // before it closes while any is marked.
  static void set_typing(ui::App& app, std::string_view key, bool typing);

  // Whether the window would lose sight of text the host has not confirmed if it closed now: a
  // draft of the host shown, text being typed or a file pane's unsaved edits.
  static bool any_unconfirmed(ui::App& app);

  // Writes what is waiting now, on the calling thread (before the app ends).
  static void flush(ui::App& app);

  // The drafts file this app reads and writes (tests point it elsewhere before the first use).
  static void use_file(ui::App& app, std::filesystem::path path);

  struct Writer;

 private:
  static Drafts& loaded(ui::App& app);
  static std::string shown_host(ui::App& app);
  // Hands the draft of `host` and `key` as the list now holds it (or its going) to the writer.
  void write_soon(ui::App& app, std::string_view host, std::string_view key);

  bool loaded_ = false;
  bool offered_ = false;
  std::filesystem::path path_;
  state::DraftList list_;
  std::unordered_set<std::string> typing_;  // "<host>\n<key>"
  std::shared_ptr<Writer> writer_;
};

// A settings field whose text goes to the host or a stored file when it is committed (Enter,
// leaving the field): from the first keystroke its text is kept under `key` while it differs from
// the value saved, so that a refused or unanswered save, a closed window or a crash loses none of
// it; the page, filling the field from the saved value, shows the kept text instead (`shown`).
class FieldDraft {
 public:
  using Same = std::function<bool(std::string_view typed, std::string_view saved)>;
  FieldDraft() = default;
  // `same` says whether a typed text stands for the saved value (trimmed, say); plain equality
  // when none.
  FieldDraft(std::string key, std::string label, Same same = {});

  // The field's text changed to `text` (an empty one keeps nothing).
  void typed(ui::App& app, std::string_view text);
  // The value saved is now `saved` (loaded, or the host took a change): what the field should
  // show, the text kept for it when there is one that says otherwise, else `saved` itself.
  std::string shown(ui::App& app, std::string_view saved);
  // The value saved is now `saved` and the field holds `text`: the kept text goes when they agree.
  void settle(ui::App& app, std::string_view saved, std::string_view text);

 private:
  bool same(std::string_view typed, std::string_view saved) const;
  std::string key_;
  std::string label_;
  Same same_;
  std::optional<std::string> saved_;
};

// A field of a form of its own (not the shared prompt) whose text goes to the host: the field
// opens with the text kept under `key` when there is one (else `opened`), and from the first
// keystroke keeps what it holds while it differs from `opened`, so that a refusal, a host that
// never answers, a closed window or a restart loses none of it; the form confirms `key` when the
// host took the text (or the user gave it up). The subscription lives as long as the form holds it.
ui::Subscription keep_typed_text(ui::App& app, ui::Window* window, const ui::View<ui::kit::InputState>& input,
                                 std::string key, std::string label, std::string opened);

// The page a draft's text belongs on: the document's for "document:<id>", the for
// "issue:<id>" and "comment:<issue id>"; none for the others (they show where they are typed).
std::optional<records::SavedPage> draft_page(const state::Draft& draft);

// The note over text a page took back from a draft of an earlier session: what it is, and
// "Save now" ("draft-save") and "Discard" ("draft-discard") under the id "draft-restored".
ui::AnyElement render_restored_note(ui::App& app, ui::Handler<ui::ClickEvent> on_save, ui::Handler<ui::ClickEvent> on_discard);

// Before the window closes (or the app quits) while `Drafts::any_unconfirmed`: asks whether to
// go on, the texts naming what is at stake, and runs `go_on` from its confirm button; answers
// false then. With nothing unconfirmed it asks nothing and answers true (the caller goes on).
bool ask_before_closing(ui::Window& window, ui::App& app, std::string_view confirm_label,
                        std::function<void(ui::Window&, ui::App&)> go_on);

}  // namespace views::drafts
