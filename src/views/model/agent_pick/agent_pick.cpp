/*
 * Turns an agent choice into one the host's catalog supports, then into launch options or a label.
 * A stored pick goes through reconcile_with_providers, which builds a fresh pick and copies over a
 * field only after checking it against the matching provider or the catalog. launch_options and
 * chat_launch_options then write JSON from the pick without checking it again, so reconciling has
 * to come first. A pick read from a running conversation by from_context skips that check too.
 */
#include "views/model/agent_pick/agent_pick.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace state::agent_pick {

namespace {

// Seat, model, effort and the rest stay unset, and the set flag lets a later reconcile move the
// pick along when the catalog's default tool changes.
AgentPick default_pick(const records::AgentOptionsCatalog& catalog) {
  AgentPick pick;
  pick.tool = catalog.default_tool;
  pick.follows_default = true;
  return pick;
}

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// An unknown word in model_input counts as no word, so the model list decides. The result may
// point into the provider, which must outlive it.
std::string_view model_input_style(const records::AgentProviderOption& provider) {
  if (provider.model_input && (*provider.model_input == "list" || *provider.model_input == "free" ||
                               *provider.model_input == "none"))
    return *provider.model_input;
  return provider.models.empty() ? "none" : "list";
}

std::optional<std::string> validate_model_name(std::string_view text) {
  const std::string_view t = core::trim_unicode(text);
  // The empty test has to precede front(). The size is counted after trimming, and the first
  // character is stricter than the rest: " a-1 " gives "a-1", while "-a1" is refused.
  if (t.empty() || t.size() > 80 || !is_ascii_alnum(t.front())) return std::nullopt;
  const bool allowed = std::ranges::all_of(
      t, [](char c) { return is_ascii_alnum(c) || std::string_view("._:/[]-").find(c) != std::string_view::npos; });
  if (!allowed) return std::nullopt;
  return std::string(t);
}

std::optional<AgentPick> with_typed_model(const AgentPick& pick, std::string_view text) {
  auto name = validate_model_name(text);
  // validate_model_name gives none both for a blank field and for a bad name. Only the bad name is
  // refused here; a blank one goes on and clears the model.
  if (!name && !core::trim_unicode(text).empty()) return std::nullopt;
  AgentPick next = pick;
  next.model = std::move(name);
  return next;
}

std::string caveman_level_word(const std::optional<std::string>& level) {
  if (level == "caveman") return "Caveman";
  if (level == "ultracave") return "Ultracave";
  return "Off";
}

}  // namespace state::agent_pick

namespace state {

std::optional<std::string> AgentPick::check_typed_model(std::string_view text) {
  if (!agent_pick::validate_model_name(text) && !core::trim_unicode(text).empty())
    return std::string("A model name has no spaces or shell characters.");
  return std::nullopt;
}

}  // namespace state

namespace state {

using agent_pick::caveman_level_word;
using agent_pick::model_input_style;
using agent_pick::validate_model_name;

// Whatever fails its check is left unset in the result, not replaced by a guess. A tool with no
// available provider loses the whole pick, and the default one takes its place.
AgentPick AgentPick::reconcile_with_providers(const std::optional<AgentPick>& stored,
                                              const records::AgentOptionsCatalog& catalog) {
  if (!stored) return agent_pick::default_pick(catalog);
  AgentPick working = *stored;
  // A stored pick without the flag counts as following the default.
  const bool follows = stored->follows_default.value_or(true);
  if (follows) {
    working.tool = catalog.default_tool;
    // Compares with stored->tool because working.tool has just been overwritten. A seat belongs to
    // one tool, so it goes when the default has moved to another.
    if (stored->tool != catalog.default_tool) working.seat.reset();
  }
  const auto provider = std::ranges::find_if(catalog.providers, [&](const records::AgentProviderOption& p) {
    return p.tool == working.tool && p.available;
  });
  if (provider == catalog.providers.end()) return agent_pick::default_pick(catalog);

  AgentPick out;
  out.tool = provider->tool;
  if (working.seat && std::ranges::any_of(catalog.seats, [&](const records::SeatAccount& s) {
        return s.tool == provider->tool && s.seat == *working.seat;
      }))
    out.seat = working.seat;
  if (working.model) {
    const auto style = model_input_style(*provider);
    if (style == "list" &&
        std::ranges::any_of(provider->models, [&](const records::AgentModelOption& m) { return m.id == *working.model; }))
      out.model = working.model;
    else if (style == "free" && validate_model_name(*working.model))
      out.model = working.model;
  }
  if (working.effort && std::ranges::find(provider->efforts, *working.effort) != provider->efforts.end())
    out.effort = working.effort;
  if (working.mode == "chat" && provider->chat) out.mode = working.mode;
  // Only the presence of the catalog's caveman setting is tested, not its value; "off" is kept as
  // a choice of its own, distinct from unset.
  if (catalog.caveman && (working.caveman == "ultracave" || working.caveman == "caveman" || working.caveman == "off"))
    out.caveman = working.caveman;
  out.follows_default = follows;
  return out;
}

// Reconciling afterwards drops the mode again when the provider has no chat.
AgentPick AgentPick::with_chat_mode(AgentPick pick, bool chat, const records::AgentOptionsCatalog& catalog) {
  if (chat) pick.mode = "chat";
  else pick.mode.reset();
  return reconcile_with_providers(pick, catalog);
}

std::optional<json::Value> AgentPick::launch_options(const AgentPick& pick, const records::AgentOptionsCatalog& catalog) {
  std::optional<std::string> seat = pick.seat;
  // The seat key also carries the tool: with default "a" and a pick of "b" without a seat, the
  // options hold seat "b". For the default tool nothing is sent, and if no other field is set
  // either, the result is none.
  if (!seat && pick.tool != catalog.default_tool) seat = pick.tool;
  const bool chat = pick.mode == "chat";
  if (!seat && !pick.model && !pick.effort && !pick.caveman && !chat) return std::nullopt;
  json::Object out;
  if (seat) out.insert("seat", *seat);
  if (pick.model) out.insert("model", *pick.model);
  if (pick.effort) out.insert("effort", *pick.effort);
  if (pick.caveman) out.insert("caveman", *pick.caveman);
  if (chat) out.insert("mode", "chat");
  return json::Value(std::move(out));
}

AgentPick AgentPick::from_context(const records::AgentContext& context) {
  AgentPick pick;
  pick.tool = context.tool;
  if (context.seat != context.tool) pick.seat = context.seat;
  // What the conversation was launched with, not what the tool reports running: the menus mark
  // the choice the user can change, and a new pick is compared with that.
  if (context.options) {
    pick.model = context.options->model;
    pick.effort = context.options->effort;
  }
  pick.mode = "chat";
  // Keeps a later reconcile from swapping the conversation's tool for the catalog's default.
  pick.follows_default = false;
  return pick;
}

// Unlike launch_options, this names a seat even for the default tool, never returns none, and
// leaves the caveman level out.
json::Value AgentPick::chat_launch_options(const AgentPick& pick) {
  json::Object o;
  o.insert("seat", pick.seat.value_or(pick.tool));
  if (pick.model) o.insert("model", *pick.model);
  if (pick.effort) o.insert("effort", *pick.effort);
  o.insert("mode", "chat");
  return json::Value(std::move(o));
}

std::string AgentPick::describe_tool_and_optimization(const AgentPick& pick, const records::AgentOptionsCatalog& catalog) {
  const auto provider = std::ranges::find(catalog.providers, pick.tool, &records::AgentProviderOption::tool);
  std::string label = provider != catalog.providers.end() ? provider->name : pick.tool;
  std::optional<std::string> word;
  // "off" gets a word only where the catalog's own setting is on, since only there does it differ
  // from the default. An unset level adds nothing.
  if (pick.caveman == "off") {
    if (catalog.caveman && *catalog.caveman) word = "Plain";
  } else if (pick.caveman) {
    word = caveman_level_word(pick.caveman);
  }
  if (word) label += " \u00B7 " + *word;
  return label;
}

}  // namespace state
