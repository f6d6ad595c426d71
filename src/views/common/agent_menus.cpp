/*
 * Builds the entries of two menus for picking an agent: one for provider, account and caveman
 * level, the other for model and effort. The current pick is read and never changed. A selectable
 * entry carries a whole pick of its own, usually a copy of the current one with one choice
 * altered, and a click passes it through `choose_entry` to the caller's setter. A typed model name
 * takes a longer path: a prompt checks the text, then `apply_typed_model` turns it into a pick for
 * the same setter. An optional field left unset stands for the default, so the "Default" and "Host
 * setting" entries reset theirs.
 */
#include "views/blocks/ui/framework_names.hpp"
#include "views/common/agent_menus.hpp"

#include <algorithm>

#include "api/failure.hpp"
#include "core/text.hpp"
#include "views/model/agent_pick/agent_pick.hpp"
#include "views/model/word_lists/word_lists.hpp"
#include "views/model/settings/settings.hpp"
#include "views/dialogs.hpp"
#include "records/agents.hpp"

namespace views::ui {

using menu::MenuEntry;
using state::AgentPick;

namespace {

// An entry whose click hands `next` to the callback.
MenuEntry picks(MenuEntry entry, AgentPick next, const PickCallback& callback) {
  // The handler owns its pick and its copy of the callback, so it needs neither the builder's
  // locals nor the pick the menu was made from. `next` is passed on without being moved out, so a
  // second click hands over the same pick.
  return std::move(entry).on_select(
      [next = std::move(next), callback](ui::Window& w, ui::App& app) { AgentPick::choose_entry(next, callback, w, app); });
}

// A check mark set earlier stays, so the current provider can be both ticked and disabled. No
// handler is attached here; the note tells why the entry can't be chosen.
MenuEntry disabled(MenuEntry entry, std::string note) {
  entry = std::move(entry).with_description(std::move(note));
  entry.disabled = true;
  return entry;
}

}  // namespace

std::vector<MenuEntry> build_agent_launch_menu(const records::AgentOptionsCatalog& catalog, const AgentPick& pick,
                                               bool for_chat, PickCallback callback) {
  std::vector<MenuEntry> m;
  m.push_back(MenuEntry::heading_item("Provider"));
  for (const auto& p : catalog.providers) {
    const bool own = p.tool == pick.tool;
    // A chat lists just the providers it could switch to, plus the current one whatever its state.
    // A provider that is installed but has no chat is left out here, yet is listed when `for_chat`
    // is false.
    if (for_chat && !own && !(p.available && p.chat)) continue;
    auto entry = MenuEntry::item(p.name).with_check(own);
    // Tested before the chat support, so a provider lacking both reads "Not installed". Both tests
    // come before `own`, so they hold for the current provider too.
    if (!for_chat && !p.available) {
      m.push_back(disabled(std::move(entry), "Not installed"));
    } else if (!for_chat && pick.mode == "chat" && !p.chat) {
      m.push_back(disabled(std::move(entry), "Chat not supported yet"));
    } else if (own) {
      m.push_back(std::move(entry));
    } else {
      // Starts from a fresh pick, not a copy: a seat, model or effort chosen for one provider
      // isn't carried over to another. Just the mode is kept.
      AgentPick next;
      next.tool = p.tool;
      next.mode = pick.mode;
      next.follows_default = false;
      m.push_back(picks(std::move(entry), std::move(next), callback));
    }
  }
  m.push_back(MenuEntry::separator());

  const auto seats = records::SeatAccount::select_for_tool(catalog.seats, pick.tool);
  if (!seats.empty()) {
    // A pick whose seat isn't among this provider's seats finds nothing here, and the row then
    // reads "Default", as it does with no seat picked.
    const auto current = std::ranges::find_if(seats, [&](const auto* s) { return pick.seat && s->seat == *pick.seat; });
    const std::string detail = current == seats.end() ? "Default" : (*current)->email.value_or((*current)->seat);
    std::vector<MenuEntry> children;
    AgentPick no_seat = pick;
    no_seat.seat.reset();
    children.push_back(picks(MenuEntry::item("Default").with_check(!pick.seat), std::move(no_seat), callback));
    for (const auto* s : seats) {
      // Without an email, a seat named "Work" is labelled "Work"; without either, its id is the
      // label. The id is also the description, which tells apart seats with equal labels.
      const std::string label = s->email ? *s->email : s->name ? *s->name : s->seat;
      AgentPick next = pick;
      next.seat = s->seat;
      next.follows_default = false;
      children.push_back(picks(MenuEntry::item(label).with_description(s->seat).with_check(pick.seat == s->seat),
                               std::move(next), callback));
    }
    m.push_back(MenuEntry::item("Account").with_detail(detail).with_children(std::move(children)));
  }

  // An unset level follows the host and differs from "off", which overrides it. The row needs the
  // host's level to name it, so it is left out when the catalog has none.
  if (!for_chat && catalog.caveman) {
    const std::string host_word = state::agent_pick::caveman_level_word(*catalog.caveman);
    const std::string detail =
        pick.caveman ? state::agent_pick::caveman_level_word(pick.caveman) : "Host (" + host_word + ")";
    std::vector<MenuEntry> children;
    AgentPick host = pick;
    host.caveman.reset();
    children.push_back(picks(MenuEntry::item("Host setting: " + host_word)
                                 .with_description("What Settings \u203A Optimization says")
                                 .with_check(!pick.caveman),
                             std::move(host), callback));
    const std::pair<const char*, const char*> levels[] = {
        {"off", nullptr}, {"caveman", "Terse answers, every fact kept"}, {"ultracave", "Fragments, payload only"}};
    for (const auto& [id, note] : levels) {
      auto entry = MenuEntry::item(state::agent_pick::caveman_level_word(std::string(id))).with_check(pick.caveman == id);
      // "off" has a null note and gets no description.
      if (note) entry = std::move(entry).with_description(note);
      AgentPick next = pick;
      next.caveman = id;
      children.push_back(picks(std::move(entry), std::move(next), callback));
    }
    m.push_back(MenuEntry::item("Caveman").with_detail(detail).with_children(std::move(children)));
  }
  return m;
}

std::vector<MenuEntry> build_agent_model_menu(const std::vector<records::AgentProviderOption>& providers,
                                              const AgentPick& pick, PickCallback callback) {
  std::vector<MenuEntry> m;
  const auto provider = std::ranges::find(providers, pick.tool, &records::AgentProviderOption::tool);
  // A tool missing from the list gives an empty menu, as does a provider with neither a model
  // choice nor efforts.
  if (provider == providers.end()) return m;
  const auto style = state::agent_pick::model_input_style(*provider);
  if (style != "none") {
    m.push_back(MenuEntry::heading_item("Model"));
    AgentPick no_model = pick;
    no_model.model.reset();
    m.push_back(picks(MenuEntry::item("Default").with_description("The CLI's own choice").with_check(!pick.model),
                      std::move(no_model), callback));
    if (style == "list") {
      for (const auto& model : provider->models) {
        AgentPick next = pick;
        next.model = model.id;
        m.push_back(picks(MenuEntry::item(model.label).with_check(pick.model == model.id), std::move(next), callback));
      }
    } else {
      // A typed model is in no list, so the current one gets a ticked row of its own, without a
      // handler.
      if (pick.model) m.push_back(MenuEntry::item(*pick.model).with_check(true));
      m.push_back(MenuEntry::item("Type a model\u2026").on_select(
          [pick, name = provider->name, callback](ui::Window& w, ui::App&) {
            AgentPick::prompt_typed_model(pick, name, callback, w);
          }));
    }
  }
  if (!provider->efforts.empty()) {
    // Skipped when there is no model section, so the menu never opens with a separator.
    if (!m.empty()) m.push_back(MenuEntry::separator());
    m.push_back(MenuEntry::heading_item("Effort"));
    AgentPick no_effort = pick;
    no_effort.effort.reset();
    m.push_back(picks(MenuEntry::item("Default").with_check(!pick.effort), std::move(no_effort), callback));
    for (const auto& effort : provider->efforts) {
      AgentPick next = pick;
      next.effort = effort;
      // The label is formatted for display; the pick stores and compares the raw effort.
      m.push_back(picks(MenuEntry::item(records::AgentProviderOption::format_effort_label(effort)).with_check(pick.effort == effort), std::move(next),
                        callback));
    }
  }
  return m;
}

}  // namespace views::ui

namespace state {

// `setter` must not be null: it is dereferenced to reach the function.
void AgentPick::choose_entry(const AgentPick& pick, const PickSetter& setter, ui::Window& window, ui::App& app) {
  (*setter)(pick, window, app);
}

void AgentPick::apply_typed_model(const AgentPick& pick, const PickSetter& setter, std::string_view text,
                                  ui::Window& window, ui::App& app) {
  // When no pick comes back for the text, the setter isn't called and the current choice stands.
  if (auto next = state::agent_pick::with_typed_model(pick, text)) (*setter)(std::move(*next), window, app);
}

// A refused name is told in the prompt, which stays open; an accepted one (or an emptied field)
// closes it and goes to the pick setter at once.
void AgentPick::prompt_typed_model(const AgentPick& pick, const std::string& provider_name, const PickSetter& setter,
                                   ui::Window& window) {
  // The action holds to the same rule as the check before it, so a name it is handed is one the
  // prompt could take.
  auto request = views::dialogs::PromptRequest::create("Model", [](std::string text) -> core::Result<void> {
                   if (auto failure = check_typed_model(text)) return core::fail(api::plain_refusal(std::move(*failure)));
                   return {};
                 })
                     .with_placeholder("deepseek/deepseek-chat")
                     .with_text(pick.model.value_or(""))
                     .with_check(check_typed_model)
                     .close_on_submit("Model not set", [pick, setter](const std::string& text, ui::Window& w,
                                                                        ui::App& app) {
                       // `pick` is the copy taken when the prompt was opened; a choice made
                       // elsewhere while it is open isn't seen here.
                       apply_typed_model(pick, setter, text, w, app);
                     });
  request.submit_label = "Use model";
  request.hint = "Any model " + provider_name + " takes, as it names it (provider/model for most).";
  views::dialogs::open_prompt(std::move(request), window);
}

}  // namespace state
