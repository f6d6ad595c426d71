#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/client.hpp"
#include "records/documents.hpp"
#include "records/issues.hpp"
#include "records/workspaces.hpp"
#include "ui/ui.hpp"
#include "views/menu/popup.hpp"
#include "views/page_request.hpp"
#include "views/page_event.hpp"

// The page of one issue: its title, and beside it the properties panel whose rows (status,
// priority, labels, due date, parent, links) and archive button change the issue on the host.
// Each change shows at once and is then sent; a refused one is reported and the issue reloaded.
namespace views::pages::issue {

class IssueProperties;

enum class IssueLoadState : std::uint8_t { Loading, Loaded, Missing, Failed };

// Where each menu button of the panel was last painted; its menu opens under it.
enum class Anchor : std::uint8_t { Status, Priority, Labels, Parent, Due, Link };

class IssuePage {
 public:
  static constexpr std::string_view kTypeName = "IssuePage";

  IssuePage(api::client::Client api, std::string issue_id, ui::Context<IssuePage>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<IssuePage>& cx);

  // Fetches the issue, then its workspace's labels, issues, documents and spaces.
  void load(ui::Context<IssuePage>& cx);

  // The property changes: applied at once, announced to the root view, then sent (one member).
  void set_status(records::IssueStatus status, ui::Window& window, ui::Context<IssuePage>& cx);
  void apply_priority(records::IssuePriority priority, ui::Window& window, ui::Context<IssuePage>& cx);
  void toggle_label(const std::string& label_id, ui::Window& window, ui::Context<IssuePage>& cx);
  void set_due_date(std::optional<std::string> day, ui::Window& window, ui::Context<IssuePage>& cx);
  void set_parent(std::optional<std::string> parent_id, ui::Window& window, ui::Context<IssuePage>& cx);
  void set_links(std::vector<records::IssueLink> links, ui::Window& window, ui::Context<IssuePage>& cx);
  // Archives (then shows the active issues) or restores the issue.
  void toggle_archived(ui::Window& window, ui::Context<IssuePage>& cx);

  // The prompts behind "New label…", the due date's "Custom…" and the links' "URL…".
  void prompt_new_label(ui::Window& window, ui::Context<IssuePage>& cx);
  void prompt_due_date(ui::Window& window, ui::Context<IssuePage>& cx);
  void prompt_link_url(ui::Window& window, ui::Context<IssuePage>& cx);

  // Opens a menu under the anchor's button (`width` at 100 %), in the page's one menu slot.
  void open_popup_menu(std::vector<menu::MenuEntry> entries, float width, Anchor anchor, ui::Window& window,
                       ui::Context<IssuePage>& cx);
  void open_menu_for(Anchor anchor, ui::Window& window, ui::Context<IssuePage>& cx);

  // The properties part for `issue`, "issue-properties"; its controls act on the page through `weak`.
  static ui::AnyElement render_properties(const IssuePage& page, const records::IssueEntry& issue,
                                          ui::WeakView<IssuePage> weak, ui::App& app);

  const std::optional<records::IssueEntry>& issue() const { return issue_; }
  IssueLoadState load_state() const { return load_state_; }
  const std::vector<records::IssueLabel>& labels() const { return labels_; }
  const std::vector<records::IssueEntry>& issues() const { return issues_; }
  const std::vector<records::DocumentEntry>& documents() const { return documents_; }
  const std::vector<records::SpaceSummary>& spaces() const { return spaces_; }
  // Changes sent and not yet answered.
  std::uint32_t pending_changes() const { return pending_; }
  const menu::OpenMenu& menu_slot() const { return menu_; }
  const ui::View<IssueProperties>& properties() const { return properties_; }

 private:
  void change(std::function<void(records::IssueEntry&)> apply, records::IssuePatch patch, ui::Window& window,
              ui::Context<IssuePage>& cx);
  // After a prompt changed the issue on the host: fetch it again.
  static void reload_after(ui::WeakView<IssuePage> weak, ui::App& app);

  api::client::Client api_;
  std::string issue_id_;
  std::optional<records::IssueEntry> issue_;
  IssueLoadState load_state_ = IssueLoadState::Loading;
  std::vector<records::IssueLabel> labels_;
  std::vector<records::IssueEntry> issues_;
  std::vector<records::DocumentEntry> documents_;
  std::vector<records::SpaceSummary> spaces_;
  std::uint32_t pending_ = 0;
  std::uint64_t load_generation_ = 0;
  menu::OpenMenu menu_;
  std::array<std::shared_ptr<ui::Bounds>, 6> anchors_;
  ui::View<IssueProperties> properties_;
};

// The side panel: draws the page's properties while the page has an issue, else an empty
// full-width box.
class IssueProperties {
 public:
  static constexpr std::string_view kTypeName = "IssueProperties";

  IssueProperties(ui::WeakView<IssuePage> page, ui::Context<IssueProperties>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<IssueProperties>& cx);

 private:
  friend class IssuePage;
  ui::WeakView<IssuePage> page_;
  ui::Subscription page_observer_;
};

// The page factory's entry for an issue location.
std::optional<ui::AnyView> build_issue_page(const PageRequest& request, ui::App& app);

}  // namespace views::pages::issue
