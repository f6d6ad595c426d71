/*
 * Turns a running listing into the rows and counts of one grouping. `make_run_order` first lays
 * the things out as parallel lists of items and records, then groups the items by space or by
 * kind, and finally counts each group. Rows refer to things by index, and the records point into
 * the listing, which the result holds for as long as it lives.
 */
#include "views/sidebar/detail/run_order.hpp"
#include "views/sidebar/sidebar.hpp"

#include "views/sidebar/detail/running_texts.hpp"
#include "views/sidebar/detail/sidebar_order.hpp"

namespace views::sidebar {

namespace rt = state::run_tree;

std::size_t count_run_things(const records::RunningListing& listing) {
  std::size_t n = 0;
  for (const auto& space : listing.spaces) n += space.processes.size() + space.containers.size() + space.builds.size();
  return n;
}

// A record is expected to have one of the three pointers set; with none set it counts as not live.
bool is_live_thing(const RunThingRecord& r) {
  if (r.process) return true;
  if (r.container) return running::is_running_like(*r.container);
  return r.build && !r.build->is_queued();
}

std::size_t running::count_running_in_rows(const std::vector<const void*>& records,
                                           const std::vector<std::size_t>& leaves) {
  std::size_t n = 0;
  // The cast is unchecked: each pointer must come from a `RunThingRecord`, and each leaf must be a
  // valid index into `records`.
  for (const auto i : leaves) n += is_live_thing(*static_cast<const RunThingRecord*>(records[i]));
  return n;
}

std::shared_ptr<const RunOrder> make_run_order(std::shared_ptr<const records::RunningListing> source, RunOrderKey key) {
  auto made = std::make_shared<RunOrder>();
  made->source = std::move(source);
  made->key = std::move(key);
  // Refers to the listing through the pointer the result owns, so the record pointers taken below
  // last as long as the result.
  const auto& listing = *made->source;
  for (const auto& entry : listing.spaces)
    for (const auto& p : entry.processes) made->own += p.vasdel.has_value();
  // The things in listing order, each with its record.
  for (const auto& thing : Sidebar::collect_running_things(listing.spaces, made->key.show_own)) {
    const std::string& space_id = *thing.space_id;
    if (const auto* p = std::get_if<const records::RunningProcess*>(&thing.record)) {
      made->items.push_back({space_id, std::nullopt, !(*p)->ports.empty(), rt::RunItemKind::Process});
      made->records.push_back({*p, nullptr, nullptr, thing.space_id});
    } else if (const auto* ctr = std::get_if<const records::RunningContainer*>(&thing.record)) {
      made->items.push_back({space_id, (*ctr)->compose_project, false, rt::RunItemKind::Container});
      made->records.push_back({nullptr, *ctr, nullptr, thing.space_id});
    } else {
      made->items.push_back({space_id, std::nullopt, false, rt::RunItemKind::Build});
      made->records.push_back({nullptr, nullptr, std::get<const records::RunningBuild*>(thing.record), thing.space_id});
    }
  }
  // Pointers are taken only once `records` is complete, because a later `push_back` could move its
  // elements and leave them dangling.
  made->record_ptrs.reserve(made->records.size());
  for (const auto& r : made->records) made->record_ptrs.push_back(&r);
  if (!made->key.by_kind) {
    made->by_space = rt::build_group_rows(made->items, made->key.families);
    // Three leaf rows of which one is a queued build count as 2 here; by kind, the same three rows
    // would count as 3.
    for (const auto& family_rows : made->by_space)
      made->counts.push_back(
          running::count_running_in_rows(made->record_ptrs, state::process_rows::collect_leaf_rows(family_rows.rows)));
  } else {
    // A top-level space's own things carry its name; a child space's, its label. The names stand
    // in spaces of their own: the sidebar's may be replaced meanwhile.
    std::vector<records::SpaceSummary> tops(std::min(made->key.top_names.size(), made->key.families.size()));
    // Points into `tops`, which must not be resized from here on. The label callback below borrows
    // both lists, so it may run only during the grouping call.
    std::vector<const records::SpaceSummary*> top_ptrs;
    for (std::size_t i = 0; i < tops.size(); ++i) {
      tops[i].id = made->key.families[i].id;
      tops[i].name = made->key.top_names[i];
      top_ptrs.push_back(&tops[i]);
    }
    const auto& families = made->key.families;
    made->by_kind = Sidebar::group_running_by_kind(made->items, [&](const std::string& id) {
      return state::agent_tree::SpaceLabelList::find_label(top_ptrs, families, id);
    });
    for (const auto& group : made->by_kind) made->counts.push_back(state::process_rows::collect_leaf_rows(group.rows).size());
  }
  return made;
}

}  // namespace views::sidebar
