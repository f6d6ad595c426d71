/*
 * Keeps typed text that a host has not confirmed, in memory and in a file, and gives it back to
 * fields, pages and the closing prompt. Changes are made to the list of the `Drafts` app global
 * through `update_global`, and each change is then handed by key to a `Writer`, which keeps its
 * own list and writes it on a background executor. `flush` and the destructor write from the
 * calling thread instead, and the writer's mutexes keep both routes in order. `FieldDraft` and
 * `keep_typed_text` sit on top, turning a field's changes into `keep` or `confirm`.
 */
#include "core/log.hpp"
#include "views/drafts.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <utility>


#include "views/blocks/buttons.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/ui/input_text.hpp"
#include "views/dialogs.hpp"
#include "views/host_session.hpp"

namespace views::drafts {

// Keeps the file's copy of the list, apart from the UI thread's: each change hands it only the
// draft that changed (or the key of one that went), so that a keystroke in a long text costs that
// text, never the whole list. Changes that arrive while a write runs wait together and go out in
// one write after it, the newest text of a key winning; a change handed in later is always
// written later, so the file never goes back.
struct Drafts::Writer {
  // Where both mutexes are needed, `write_mutex` is taken first; the opposite order could deadlock
  // against `write_pending`. `hand` takes only this one, so it does not wait for a disk write.
  std::mutex state_mutex;  // guards changes, path and busy
  std::mutex write_mutex;  // held from taking the changes to the end of their write
  // "<host>\n<key>" with the draft to put, or none for a draft that went; in the order handed in.
  std::vector<std::pair<std::string, std::optional<state::Draft>>> changes;
  std::filesystem::path path;
  // Set by the `hand` that asks for a drain and cleared by that drain once nothing waits, so at
  // most one drain is queued or running.
  bool busy = false;
  state::DraftList written;  // the list as the file holds it (under write_mutex)

  // Starts again from `list` as the file at `to` holds it (what was just read from it).
  void reset(std::filesystem::path to, state::DraftList list) {
    // Waits for a running write to end, so that write cannot touch `written` after it is replaced.
    // Changes still waiting are dropped.
    std::lock_guard write(write_mutex);
    std::lock_guard lock(state_mutex);
    changes.clear();
    path = std::move(to);
    written = std::move(list);
  }

  // True when a background drain should be started for the change just handed in.
  bool hand(std::string id, std::optional<state::Draft> draft) {
    std::lock_guard lock(state_mutex);
    // A key that already waits keeps its place and takes the newer state: a put followed by a
    // removal before the next write goes out as the removal alone.
    const auto same = std::find_if(changes.begin(), changes.end(), [&](const auto& c) { return c.first == id; });
    if (same != changes.end()) same->second = std::move(draft);
    else changes.emplace_back(std::move(id), std::move(draft));
    if (busy) return false;
    busy = true;
    return true;
  }

  // Holding `write_mutex` from before the swap is what keeps the order: a second caller cannot
  // take newer changes and write them before the older ones are on disk. `state_mutex` is held
  // only for the swap, leaving `hand` free during the slow part.
  void write_pending() {
    std::lock_guard write(write_mutex);
    std::vector<std::pair<std::string, std::optional<state::Draft>>> taken;
    std::filesystem::path to;
    {
      std::lock_guard lock(state_mutex);
      taken.swap(changes);
      to = path;
    }
    if (taken.empty()) return;
    for (auto& [id, draft] : taken) {
      if (draft) {
        written.put(std::move(*draft));
      } else {
        // Splits at the first newline, so "lab\nissue:7" gives host "lab" and key "issue:7". A key
        // may contain newlines, but a host must not.
        const auto nl = id.find('\n');
        written.remove(std::string_view(id).substr(0, nl), std::string_view(id).substr(nl + 1));
      }
    }
    // The whole list is written each time. After a failure the changes are no longer in `changes`
    // but remain in `written`, so the next write that has a change to make carries them too.
    if (auto done = state::drafts_file::write(written, to); !done)
      core::log::warn("could not keep the unsaved text: {}", done.error().message());
  }

  void drain() {
    for (;;) {
      write_pending();
      // The empty check and the clearing of `busy` share one lock. Otherwise a change handed in
      // between them would see `busy` still true, start no drain and be left waiting.
      std::lock_guard lock(state_mutex);
      if (changes.empty()) {
        busy = false;
        return;
      }
    }
  }
};

namespace {

// The one format for writer ids and typing marks; `write_pending` splits it again and
// `any_unconfirmed` matches its front part.
std::string typing_key(std::string_view host, std::string_view key) {
  std::string out(host);
  out += '\n';
  out += key;
  return out;
}

// Wall-clock time, because the stamp is stored with the draft and must still mean something after
// a restart.
std::uint64_t now_ms() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

}  // namespace

Drafts::Drafts() : writer_(std::make_shared<Writer>()) {}

// Waits for a write already running, then writes the rest. A drain still queued holds its own
// reference to the writer and finds nothing to do.
Drafts::~Drafts() {
  if (writer_) writer_->write_pending();
}

// Reads the file once, on first use, and gives the writer the same list, so both sides start equal
// and single-draft changes are enough to keep them so. A path set through `use_file` is used as it
// is.
Drafts& Drafts::loaded(ui::App& app) {
  Drafts& d = app.global<Drafts>();
  if (!d.loaded_) {
    d.loaded_ = true;
    if (d.path_.empty()) d.path_ = state::drafts_file::resolve_path();
    d.list_ = state::drafts_file::read(d.path_);
    d.writer_->reset(d.path_, d.list_);
  }
  return d;
}

std::string Drafts::shown_host(ui::App& app) {
  // Before start-up has chosen a host (a view tried alone) the drafts belong to no host.
  if (!app.has_global<HostSession>()) return {};
  return remote::registry::folder_safe_name(host_session(app).host.key());
}

// Call it after the list has changed: it looks the draft up again, and finding none is what tells
// the writer to remove it. The task captures the shared writer and not `this`, so it may outlive
// the `Drafts`.
void Drafts::write_soon(ui::App& app, std::string_view host, std::string_view key) {
  const state::Draft* now = list_.find(host, key);
  if (!writer_->hand(typing_key(host, key), now ? std::optional<state::Draft>(*now) : std::nullopt)) return;
  app.background_executor().submit([writer = writer_] { writer->drain(); });
}

void Drafts::keep(ui::App& app, std::string key, std::string label, std::vector<state::DraftField> fields) {
  Drafts& d = loaded(app);
  state::Draft draft{shown_host(app), std::move(key), std::move(label), std::move(fields), now_ms()};
  // The same text and label again change nothing: no write, no notice to observers, and the draft
  // keeps its earlier time.
  if (const auto* held = d.list_.find(draft.host, draft.key);
      held && held->fields == draft.fields && held->label == draft.label)
    return;
  app.update_global<Drafts>([&](Drafts& store, ui::App& a) {
    // Copied first, since `draft` is moved into the list before `write_soon` needs its host and
    // key.
    const std::string host = draft.host, key = draft.key;
    store.list_.put(std::move(draft));
    store.write_soon(a, host, key);
  });
}

// Does nothing without a draft, so callers may confirm on every change. `key` is read again after
// the removal, so it must not be a view into the stored draft itself.
void Drafts::confirm(ui::App& app, std::string_view key) {
  Drafts& d = loaded(app);
  const std::string host = shown_host(app);
  if (!d.list_.find(host, key)) return;
  app.update_global<Drafts>([&](Drafts& store, ui::App& a) {
    store.list_.remove(host, key);
    store.write_soon(a, host, key);
  });
}

// If "ab" was sent and "abc" has been kept since, the answer for "ab" leaves the draft in place.
void Drafts::confirm_sent(ui::App& app, std::string_view key, const std::vector<state::DraftField>& fields) {
  const state::Draft* held = find(app, key);
  if (held && held->fields == fields) confirm(app, key);
}

const state::Draft* Drafts::find(ui::App& app, std::string_view key) {
  return loaded(app).list_.find(shown_host(app), key);
}

std::vector<state::Draft> Drafts::of_shown_host(ui::App& app) {
  std::vector<state::Draft> out;
  for (const auto* d : loaded(app).list_.of_host(shown_host(app))) out.push_back(*d);
  return out;
}

std::vector<state::Draft> Drafts::take_start_offer(ui::App& app) {
  // The flag belongs to the app and not to a host, so showing another host later brings no second
  // offer.
  if (std::exchange(loaded(app).offered_, true)) return {};
  return of_shown_host(app);
}

// Marks live in memory only and never reach the file. Repeating the current state returns early,
// so observers hear only of real changes.
void Drafts::set_typing(ui::App& app, std::string_view key, bool typing) {
  Drafts& d = app.global<Drafts>();
  std::string k = typing_key(shown_host(app), key);
  if (d.typing_.contains(k) == typing) return;
  app.update_global<Drafts>([&](Drafts& store, ui::App&) {
    if (typing) store.typing_.insert(std::move(k));
    else store.typing_.erase(k);
  });
}

bool Drafts::any_unconfirmed(ui::App& app) {
  Drafts& d = loaded(app);
  const std::string host = shown_host(app);
  if (!d.list_.of_host(host).empty()) return true;
  // The newline after the host is part of the prefix, so marks of a host "lab2" do not count for
  // "lab".
  const std::string prefix = typing_key(host, "");
  for (const auto& k : d.typing_)
    if (k.starts_with(prefix)) return true;
  return false;
}

void Drafts::flush(ui::App& app) {
  if (!app.has_global<Drafts>()) return;
  app.global<Drafts>().writer_->write_pending();
}

// Clearing `loaded_` makes the next use read the new file, replacing the list in memory and the
// writer's copy.
void Drafts::use_file(ui::App& app, std::filesystem::path path) {
  Drafts& d = app.global<Drafts>();
  d.path_ = std::move(path);
  d.loaded_ = false;
}

FieldDraft::FieldDraft(std::string key, std::string label, Same same)
    : key_(std::move(key)), label_(std::move(label)), same_(std::move(same)) {}

bool FieldDraft::same(std::string_view typed, std::string_view saved) const {
  return same_ ? same_(typed, saved) : typed == saved;
}

// With "80" saved, typing "8" keeps a draft and typing "80" again confirms it away. Until `shown`
// or `settle` has set `saved_`, any text that is not empty is kept.
void FieldDraft::typed(ui::App& app, std::string_view text) {
  if (key_.empty()) return;
  // An emptied field holds nothing to lose.
  if (text.empty() || (saved_ && same(text, *saved_))) Drafts::confirm(app, key_);
  else Drafts::keep(app, key_, label_, {{"text", std::string(text)}});
}

std::string FieldDraft::shown(ui::App& app, std::string_view saved) {
  saved_ = std::string(saved);
  if (key_.empty()) return *saved_;
  const state::Draft* draft = Drafts::find(app, key_);
  const std::string* text = draft ? draft->field("text") : nullptr;
  if (!text) return *saved_;
  // The kept text already stands for the saved value, so the draft has served its purpose. `text`
  // points into the list and must not be read after the `confirm`.
  if (same(*text, saved)) {
    Drafts::confirm(app, key_);
    return *saved_;
  }
  return *text;
}

void FieldDraft::settle(ui::App& app, std::string_view saved, std::string_view text) {
  saved_ = std::string(saved);
  if (!key_.empty() && same(text, saved)) Drafts::confirm(app, key_);
}

// Splits at the first colon: "document:a:b" gives the document "a:b", while "issue:" and a key
// without a colon give none. A comment's key carries its issue's id, so "comment:42" leads to
// issue 42.
std::optional<records::SavedPage> draft_page(const state::Draft& draft) {
  const std::string_view key = draft.key;
  const auto colon = key.find(':');
  if (colon == std::string_view::npos || colon + 1 == key.size()) return std::nullopt;
  const std::string_view kind = key.substr(0, colon);
  std::string id(key.substr(colon + 1));
  if (kind == "document") return records::SavedPage(records::saved_page::Document{std::move(id)});
  if (kind == "issue" || kind == "comment") return records::SavedPage(records::saved_page::Issue{std::move(id)});
  return std::nullopt;
}

ui::AnyElement render_restored_note(ui::App& app, ui::Handler<ui::ClickEvent> on_save, ui::Handler<ui::ClickEvent> on_discard) {
  const ui::Look look(app);
  const auto& c = look.c();
  auto button = [&](std::string id, std::string label) {
    return ui::render_button(app, std::move(id), std::nullopt, std::move(label), ui::ButtonStyle::Control);
  };
  return ui::AnyElement(
      ui::div()
          .id("draft-restored")
          .flex_none()
          .mx(look.px(16))
          .mb(ui::rems(0.5f))
          .py(ui::rems(0.375f))
          .px(ui::rems(0.75f))
          .flex_row()
          .items_center()
          .gap(ui::rems(0.5f))
          .rounded(ui::rems(0.375f))
          .border_1()
          .border_color(ui::hsla(c.line()))
          .bg(ui::hsla(c.panel()))
          .text_size(look.px(12))
          .text_color(ui::hsla(c.fg_muted()))
          .child(ui::AnyElement(ui::div().flex_1().min_w(ui::px(0)).child(
              ui::text("This is what you typed before vasdel last closed; the host has not saved it yet.").whitespace_normal())))
          .child(ui::AnyElement(button("draft-save", "Save now").on_click(std::move(on_save))))
          .child(ui::AnyElement(button("draft-discard", "Discard").on_click(std::move(on_discard)))));
}

ui::Subscription keep_typed_text(ui::App& app, ui::Window* window, const ui::View<ui::kit::InputState>& input,
                                 std::string key, std::string label, std::string opened) {
  if (const auto* draft = Drafts::find(app, key); draft && draft->field("text") && *draft->field("text") != opened) {
    // A copy, because the pointer from `find` holds only until the drafts next change, which
    // filling the input may cause.
    const std::string kept = *draft->field("text");
    ui::set_input_text(app, input, kept, window);
  }
  // `opened` is fixed for the life of the subscription: unlike `FieldDraft`, later saves do not
  // move the value that typed text is compared with.
  return app.add_subscriber(input.id(), typeid(ui::kit::InputChangeEvent),
                            [key = std::move(key), label = std::move(label), opened = std::move(opened)](const void* ev, ui::App& a) {
                              const auto& typed = static_cast<const ui::kit::InputChangeEvent*>(ev)->text;
                              if (typed == opened || typed.empty()) Drafts::confirm(a, key);
                              else Drafts::keep(a, key, label, {{"text", typed}});
                            });
}

// On false the caller must stop, as closing now depends on the dialog running `go_on`.
bool ask_before_closing(ui::Window& window, ui::App& app, std::string_view confirm_label,
                        std::function<void(ui::Window&, ui::App&)> go_on) {
  if (!Drafts::any_unconfirmed(app)) return true;
  const auto kept = Drafts::of_shown_host(app);
  std::string detail;
  if (kept.size() == 1)
    detail = "What you typed in \u201c" + kept.front().label + "\u201d is not saved on the host yet. ";
  else if (kept.size() > 1)
    detail = "What you typed in " + std::to_string(kept.size()) + " places is not saved on the host yet. ";
  // No kept drafts means only typing marks are left. That text is not in the list yet, so the
  // message does not promise to offer it again.
  if (kept.empty()) detail = "Some of what you typed is not saved yet.";
  else detail += "It is kept on this computer, and vasdel offers it again when it next starts.";
  dialogs::open_confirm(ConfirmRequest::with_detail("Close with unsaved text?", std::move(detail), confirm_label),
                        std::move(go_on), window);
  return false;
}

}  // namespace views::drafts
