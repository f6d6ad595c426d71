#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/client.hpp"
#include "records/documents.hpp"
#include "ui/kit/text_input.hpp"
#include "ui/ui.hpp"
#include "views/editor/block_editor.hpp"
#include "views/page_event.hpp"
#include "views/page_request.hpp"

// The page of one library document: its title above a block editor holding its body. Edits save
// by themselves, 400 ms after the last one, sending only the parts that changed; a load that comes
// while something is unsaved is dropped so that the user's edits win.
namespace views::pages::editor {

enum class SaveState : std::uint8_t { Saved, Saving, NotSaved };

// What a link in the document leads to.
struct LinkTarget {
  enum class Kind : std::uint8_t { None, Document, Issue, Wiki, Web };
  Kind kind = Kind::None;
  std::string value;  // the id, the document name (trimmed, lower-cased), or the address
  bool operator==(const LinkTarget&) const = default;
};
// "doc:" or "issue:" and a 36-character id; "wiki:" and a name ("%20" read as a space); an
// address beginning "http://", "https://" or "mailto:"; anything else leads nowhere.
LinkTarget classify_link(std::string_view target);
// A title with its line breaks as single spaces (none at the start, after a space, before a
// space or at the end).
std::string flatten_title(std::string_view title);

class EditorPage {
 public:
  static constexpr std::string_view kTypeName = "EditorPage";
  static constexpr std::chrono::milliseconds kSaveDelay{400};

  EditorPage(api::client::Client api, std::string document_id, ui::Context<EditorPage>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<EditorPage>& cx);

  void load_document(bool first, ui::Context<EditorPage>& cx);
  void schedule_save(ui::Context<EditorPage>& cx);
  std::pair<std::string, std::string> read_title_and_body(ui::App& app) const;
  bool has_unsaved_changes(ui::App& app) const;

  const ui::View<block_editor::BlockEditor>& editor() const { return editor_; }
  const ui::View<ui::kit::InputState>& title_field() const { return title_; }
  SaveState save_state() const { return save_state_; }
  const std::string& save_failure() const { return save_failure_; }
  const std::optional<records::DocumentEntry>& loaded() const { return loaded_; }

 private:
  void apply_loaded(core::Result<records::DocumentDetail> answer, ui::Context<EditorPage>& cx);
  void on_editor_event(const block_editor::BlockEditorEvent& event, ui::Context<EditorPage>& cx);
  void on_title_change(ui::Context<EditorPage>& cx);
  void on_title_enter(ui::Context<EditorPage>& cx);
  void open_link(const std::string& target, ui::Context<EditorPage>& cx);
  void save_now(ui::Context<EditorPage>& cx);

  api::client::Client api_;
  std::string document_id_;
  ui::View<ui::kit::InputState> title_;
  ui::View<block_editor::BlockEditor> editor_;
  std::vector<ui::Subscription> subscriptions_;
  std::optional<records::DocumentEntry> loaded_;
  std::vector<records::DocumentEntry> workspace_documents_;
  bool load_started_ = false;
  bool missing_ = false;
  std::optional<std::string> load_failure_;
  std::string saved_title_, saved_body_;
  bool body_edited_ = false;
  SaveState save_state_ = SaveState::Saved;
  std::string save_failure_;
  ui::Task<> load_;
  ui::Task<> documents_;
  ui::Task<> attachments_;
  ui::Task<> pending_save_;
  ui::Task<> save_call_;
};

std::optional<ui::AnyView> build_editor_page(const PageRequest& request, ui::App& app);

}  // namespace views::pages::editor
