/*
 * Draws the settings page for hosts: one card per host with its name, icon and, for other hosts,
 * addresses, relay and connection test, then a card to add a host. The host list is read anew on
 * each draw, while this computer's name and icon come from a profile that is loaded apart and kept
 * on the page. User actions go to the shared host tasks, or to the hosts file for the icon of a
 * host the local server does not manage. Changes the server keeps lead to another profile read,
 * which updates the page and the shared copy other views draw from.
 */
#include "views/pages/hosts/hosts_settings.hpp"


#include <fmt/format.h>

#include "api/failure.hpp"
#include "core/text.hpp"
#include "remote/registry.hpp"
#include "ui/kit/button.hpp"
#include "ui/services.hpp"
#include "views/blocks/entity_icon.hpp"
#include "views/blocks/icons.hpp"
#include "views/blocks/load_failed.hpp"
#include "views/blocks/look.hpp"
#include "views/blocks/ui/toolkit_button.hpp"
#include "views/host_session.hpp"
#include "views/icon_picker/icon_picker.hpp"
#include "views/pages/hosts/host_icon.hpp"
#include "views/pages/settings/titled_blocks.hpp"
#include "views/pages/settings/row_cards.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/blocks/ui/children.hpp"

namespace views::pages::hosts {

namespace {

using ui::hsla;
using ui::Look;

// The local host is the one whose name, appearance and picture are taken from the profile instead
// of from its record.
bool is_local(const records::Host& host) { return host.id == "local"; }

// Run while the page takes the server's answer: the profile is read again once that step ends.
std::function<void(ui::App&)> reload_profile(ui::WeakView<HostsSettings> weak) {
  // The read is deferred because the callback runs while the page is being updated, and it needs
  // an update of its own. The weak view makes it do nothing once the page is closed.
  return [weak](ui::App& app) {
    app.defer([weak](ui::App& a) {
      (void)weak.update(a, [](HostsSettings& p, ui::Context<HostsSettings>& pcx) { p.refresh_profile(pcx); });
    });
  };
}

// A result line; in a narrow window the lines give up width, so that the row's title and
// description keep a few words a line beside them.
ui::Div render_test_line(ui::App& app, std::string text, const theme::Color& color, bool narrow) {
  // The lines stand at the row's right edge: a line that wraps ends there too, under the one
  // before it, rather than starting mid-card.
  auto out = render_editor_panel(app, color, ui::AnyElement(ui::text(std::move(text)))).flex().flex_row().justify_end().text_end();
  // This tightens the 360 pixel limit that `render_editor_panel` has already set.
  if (narrow) out = std::move(out).max_w(Look(app).px(200));
  return out;
}

// The box of a host's name: the field, or what stands in its place while the name is not known.
ui::Div name_frame(const Look& look) {
  // The real field and the "Not loaded" box share this frame, and the loading bar is given the
  // same 240 by 32, so the row keeps its size when one replaces another.
  return ui::div().flex_row().items_center().w(look.px(240)).h(look.px(32)).rounded(look.px(8)).border_1().border_color(
      hsla(look.c().line()));
}

}  // namespace

ui::AnyElement build_address_line(ui::App& app, std::string address) {
  const Look look(app);
  return ui::AnyElement(ui::div().text_size(look.px(12)).text_color(hsla(look.c().fg_muted())).child(ui::text(std::move(address))));
}

// Text wraps inside the width limit instead of widening the row. `render_test_line` builds on this
// and adds alignment to the right.
ui::Div render_editor_panel(ui::App& app, const theme::Color& color, ui::AnyElement content) {
  const Look look(app);
  return ui::div().max_w(look.px(360)).text_size(look.px(12)).text_color(hsla(color)).whitespace_normal().child(std::move(content));
}

void on_hosts_changed(bool refresh, const ui::WeakView<HostsSettings>& weak, ui::App& app) {
  // The update gives no value when the page is gone, and that is how the code below learns that it
  // has to refresh the profile without the page.
  const bool shown = weak.update(app, [&](HostsSettings& p, ui::Context<HostsSettings>& pcx) {
                       // The page's own read also keeps the copy its cards are drawn from.
                       if (refresh) p.refresh_profile(pcx);
                       p.refresh(pcx);
                     }).has_value();
  // A page closed meanwhile: the host menu and the sidebar still show the profile's name and icon.
  if (refresh && !shown) host_profile::refresh_profile(app);
  // The sidebar and the host menu draw the host's icon too.
  app.defer([](ui::App& a) { a.refresh_windows(); });
}

// Redraws this page and also tells its subscribers that a host changed; a redraw alone would not
// reach them.
void HostsSettings::refresh(ui::Context<HostsSettings>& cx) {
  cx.notify();
  cx.emit(HostsChanged{});
}

// A kind not listed here is still shown, under the general word "Address".
std::string path_kind_label(const std::string& kind) {
  if (kind == "lan") return "LAN";
  if (kind == "tailscale") return "Tailscale";
  if (kind == "relay") return "Relay";
  return "Address";
}

// For example, kind "lan", target "desk", status "ok" and 12 ms give "LAN desk: 12 ms". Any status
// other than "ok" and "not-set-up" reads as "Failed".
std::string path_line(const records::HostPathReport& path) {
  std::string status;
  if (path.status == "ok") status = fmt::format("{} ms", path.ms.value_or(0));
  else if (path.status == "not-set-up") status = "Not set up";
  else status = "Failed";
  return path_kind_label(path.kind) + " " + path.target.value_or("") + ": " + status;
}

std::string failure_line(const records::HostConnectionFailure& failure) { return failure.summary + " " + failure.action; }

// The first profile read starts at once, so the members have to be moved into place before it:
// `refresh_profile` uses the stored loader, not the parameter.
HostsSettings::HostsSettings(ListHosts list_hosts, tasks::hosts::HostRoutes routes, LoadProfile load_profile,
                             ui::Context<HostsSettings>& cx)
    : list_hosts_(std::move(list_hosts)), routes_(std::move(routes)), load_profile_(std::move(load_profile)) {
  refresh_profile(cx);
}

void HostsSettings::refresh_profile(ui::Context<HostsSettings>& cx) {
  // A page built without a loader has no profile to wait for, and its name field is drawn straight
  // away.
  if (!load_profile_) return;
  // The task gets its own copy of the loader, so the load does not reach into the page. The second
  // function receives the page again to store the outcome.
  tasks::start_view_task(cx, [load = load_profile_] { return load(); },
                         [](HostsSettings& page, core::Result<host_profile::HostProfile> profile, ui::Context<HostsSettings>& pcx) {
                           // A failed read leaves an earlier profile in place, so cards that
                           // already had a name and icon keep them under the failure notice.
                           if (!profile) {
                             // The hosts its server knows are missing from the list: say so, here
                             // and in the host menu.
                             page.profile_failure_ = api::load_failure_reason(profile.error());
                             host_profile::write_sync_failure(pcx.app(), *page.profile_failure_);
                             pcx.notify();
                             return;
                           }
                           // A success takes away the notice of an earlier failure.
                           page.profile_failure_.reset();
                           // Every host name and icon on screen follows the profile.
                           host_profile::set_local_profile(pcx.app(), *profile);
                           pcx.app().refresh_windows();
                           // A name field made before the profile came still shows the registry's
                           // name: it takes the profile's, unless the user has typed since.
                           if (auto it = page.name_inputs_.find("local"); it != page.name_inputs_.end()) {
                             // This must be read before `profile_` is replaced below, as it is the
                             // text the field shows if nobody has typed. With "This computer" in
                             // the field and "Desk" in the new profile, the field changes to
                             // "Desk"; a half-typed "Des" stays.
                             const std::string before = page.profile_ ? page.profile_->name : std::string("This computer");
                             (void)it->second.input.update(pcx.app(), [&](ui::kit::InputState& s, ui::Context<ui::kit::InputState>& icx) {
                               if (s.text() == before) s.set_text(profile->name, icx);
                               s.placeholder(profile->default_name.value_or(""));
                             });
                           }
                           // The profile is moved from here, so everything that reads `*profile`
                           // has to come earlier.
                           page.profile_ = std::move(*profile);
                           pcx.notify();
                         })
      .detach();
}

// Made afresh for each action, so that the key of a profile which arrived after construction is
// included. Before that, the routes carry whatever key they were built with.
tasks::hosts::HostRoutes HostsSettings::routes() const {
  tasks::hosts::HostRoutes r = routes_;
  if (profile_) r.local_profile_key = profile_->id;
  return r;
}

// Until the profile is there, this computer goes by the name in its record. For other hosts the
// shared task code decides, so the page and the tasks agree on the name.
std::string HostsSettings::display_name(const records::Host& host) const {
  if (is_local(host)) return profile_ ? profile_->name : host.name;
  return tasks::hosts::display_name(host);
}

// Fields are made when a card is first drawn, so a host not drawn yet, or one whose name is still
// unknown, has none.
std::optional<ui::View<ui::kit::InputState>> HostsSettings::name_input(const std::string& key) const {
  auto it = name_inputs_.find(key);
  if (it == name_inputs_.end()) return std::nullopt;
  return it->second.input;
}

// Each keystroke goes into the draft; nothing is saved until Enter is pressed or the field loses
// focus.
void HostsSettings::on_host_name_event(const std::string& key, const ui::kit::InputChangeEvent& event,
                                        ui::Context<HostsSettings>& cx) {
  if (auto at = name_inputs_.find(key); at != name_inputs_.end()) at->second.draft.typed(cx.app(), event.text);
}

void HostsSettings::on_host_name_event(const std::string& key, const ui::kit::InputEnterEvent&, ui::Context<HostsSettings>& cx) {
  commit_host_name(key, cx);
}

// Leaving the field commits as Enter does, so one edit can be committed twice: once by the key and
// again by the blur after it.
void HostsSettings::on_host_name_event(const std::string& key, const ui::kit::InputBlurEvent&, ui::Context<HostsSettings>& cx) {
  commit_host_name(key, cx);
}

// The host is looked up by key in a fresh list, because the event carries no record and the one
// drawn earlier may be out of date. If the host has been removed meanwhile, the text is dropped.
// The field itself must exist, as `at` throws otherwise; the events come from fields in that map.
void HostsSettings::commit_host_name(const std::string& key, ui::Context<HostsSettings>& cx) {
  for (const auto& h : list_hosts_()) {
    if (h.key() != key) continue;
    auto text = name_inputs_.at(key).input.read(cx.app()).text();
    return rename_host(h, std::move(text), cx);
  }
}

void HostsSettings::rename_host(const records::Host& host, std::string text, ui::Context<HostsSettings>& cx) {
  // The local host is named by its profile: the text is compared with that name.
  records::Host shown = host.clone_record();
  // The name goes into a copy, since the caller's record is constant and must not take on a custom
  // name that was set just for this comparison.
  if (is_local(host)) shown.custom_name = display_name(host);
  auto r = routes();
  // The profile is read again after the server has taken the change, so the page does not have to
  // patch its own copy.
  r.after_server_change = reload_profile(cx.weak_view());
  tasks::hosts::rename_host(*this, cx, r, shown, text);
}

void HostsSettings::reset_host_icon(const records::Host& host, ui::Context<HostsSettings>& cx) {
  auto r = routes();
  r.after_server_change = reload_profile(cx.weak_view());
  tasks::hosts::reset_host_icon(*this, cx, r, host);
}

// Gathers what the icon drawing and the picker need, so both show the same icon. This computer has
// neither appearance nor picture until its profile is loaded.
entity_icon::IconIdentity HostsSettings::identity_of(const records::Host& host) const {
  const bool local = is_local(host);
  entity_icon::IconIdentity identity;
  identity.kind = entity_icon::IconKind::Host;
  identity.name = display_name(host);
  identity.appearance = local ? (profile_ ? profile_->appearance : std::nullopt) : host.appearance;
  if (local) {
    if (profile_ && profile_->image) identity.picture = ui::ImageSource::from_data(*profile_->image);
  } else if (host.icon) {
    // An icon text that cannot be decoded leaves the picture unset instead of failing the card.
    // The hash is taken over the stored text, so an unchanged icon gives the same number on each
    // draw.
    if (auto picture = host_profile::decode_icon_image(*host.icon))
      identity.picture = ui::ImageSource::from_data(
          ui::ImageData{std::make_shared<const std::string>(picture->bytes), picture->format, std::hash<std::string>{}(*host.icon)});
  }
  return identity;
}

// Picks the place to save before the picker opens: the local server for the hosts it manages, the
// hosts file for the others. The same flag later decides whether the profile is read again.
void HostsSettings::open_host_picture_picker(const records::Host& host, ui::Window& window, ui::Context<HostsSettings>& cx) {
  const bool by_server = tasks::hosts::managed_by_server(host);
  icon_picker::SaveIcon save;
  if (by_server) {
    const auto r = routes();
    auto key = tasks::hosts::server_key(host, r.local_profile_key);
    // Without the server's key for this host nothing could be saved, so the picker does not open.
    // The card disables its button under the same condition.
    if (!key) return;
    save = icon_picker::save_icon(4, std::move(*key), r.open_local_api());
  } else {
    // Name and key are captured by value because the picker calls this later, when the host
    // reference may no longer be valid.
    save = [name = display_name(host), key = host.key()](const icon_picker::IconChange& change) -> core::Result<void> {
      // Translates the picker's alternatives into those of the hosts file; whatever is not an
      // appearance, an upload or a URL clears the icon. The return type is written out because the
      // braced returns give the compiler nothing to deduce it from.
      return apply_host_icon_choice(name, key, std::visit([](const auto& c) -> HostIconChoice {
                                      using C = std::decay_t<decltype(c)>;
                                      if constexpr (std::is_same_v<C, icon_picker::IconChange::Custom>)
                                        return {HostIconChoice::Appearance{c.body}};
                                      else if constexpr (std::is_same_v<C, icon_picker::IconChange::Upload>)
                                        return {HostIconChoice::Upload{c.bytes}};
                                      else if constexpr (std::is_same_v<C, icon_picker::IconChange::Url>)
                                        return {HostIconChoice::Url{c.url}};
                                      else
                                        return {HostIconChoice::Clear{}};
                                    }, change.value));
    };
  }
  (void)icon_picker::open_picker(
      identity_of(host), std::move(save),
      // A host the local server keeps shows through this computer's profile: it is read again.
      [weak = cx.weak_view(), by_server](ui::Window&, ui::App& app) { on_hosts_changed(by_server, weak, app); }, window);
}

void HostsSettings::apply_change_result(const tasks::hosts::AppearanceChange& change, std::uint64_t serial,
                                        const core::Result<void>& result, const std::function<void()>& refresh_profile,
                                        ui::Context<HostsSettings>& cx) {
  // Here `refresh_profile` is the callback parameter, which hides the method of the same name.
  tasks::hosts::apply_change_result(*this, cx, change, serial, result, refresh_profile);
}

void HostsSettings::apply_test_result(const std::string& key, core::Result<records::HostConnectionReport> result,
                                      ui::Context<HostsSettings>& cx) {
  tasks::hosts::apply_test_result(*this, cx, key, std::move(result));
}

// The host is taken by value and moved on, so the test does not depend on the list the card was
// drawn from.
void HostsSettings::test_host_connection(records::Host host, ui::Context<HostsSettings>& cx) {
  tasks::hosts::test_host_connection(*this, cx, routes(), std::move(host));
}

// Makes the field on the first draw and reuses it afterwards, since a new input on each draw would
// lose the text being typed. `name` is the saved name to show, `fallback` the placeholder for an
// empty field.
ui::AnyElement HostsSettings::render_name_field(const records::Host& host, const std::string& name, const std::string& fallback,
                                               ui::Context<HostsSettings>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  const std::string key = host.key();
  // The name input is made once per host, with the name shown then.
  auto it = name_inputs_.find(key);
  if (it == name_inputs_.end()) {
    NameInput made;
    // The draft is stored under the host's key, so each host has its own. The comparison trims the
    // typed text: "  Desk " counts as the saved "Desk".
    made.draft = drafts::FieldDraft("setting:host-name:" + key, "the host's name",
                                    [](std::string_view typed, std::string_view saved) { return core::trim(typed) == saved; });
    // The draft is asked what to show, as it may still hold a text that was typed but not saved.
    const std::string shown = made.draft.shown(cx.app(), name);
    made.input = cx.template new_view<ui::kit::InputState>([&](ui::Context<ui::kit::InputState>& icx) {
      ui::kit::InputState s;
      s.placeholder(fallback);
      s.set_text(shown, icx);
      return s;
    });
    using Input = ui::View<ui::kit::InputState>;
    // The handlers capture the key and not a reference to the entry, which is still a local
    // variable here and is moved into the map below. The subscriptions are kept in that entry next
    // to their input.
    made.subscriptions.push_back(cx.template subscribe<ui::kit::InputEnterEvent>(
        made.input, [key](HostsSettings& p, Input&, const ui::kit::InputEnterEvent& e, ui::Context<HostsSettings>& pcx) {
          p.on_host_name_event(key, e, pcx);
        }));
    made.subscriptions.push_back(cx.template subscribe<ui::kit::InputBlurEvent>(
        made.input, [key](HostsSettings& p, Input&, const ui::kit::InputBlurEvent& e, ui::Context<HostsSettings>& pcx) {
          p.on_host_name_event(key, e, pcx);
        }));
    made.subscriptions.push_back(cx.template subscribe<ui::kit::InputChangeEvent>(
        made.input, [key](HostsSettings& p, Input&, const ui::kit::InputChangeEvent& e, ui::Context<HostsSettings>& pcx) {
          p.on_host_name_event(key, e, pcx);
        }));
    // From here on `it` points to the entry in both cases, and the drawing below relies on it.
    it = name_inputs_.emplace(key, std::move(made)).first;
  } else {
    // The name as saved now: a kept text that says the same goes.
    it->second.draft.settle(cx.app(), name, it->second.input.read(cx.app()).text());
  }

  // The input may shrink to nothing inside the frame (minimum width 0), so a long name cannot push
  // the box wider than 240.
  auto name_column = ui::div()
                         .flex_col()
                         .items_end()
                         .gap(ui::rems(0.25f))
                         .w(look.px(240))
                         .child(name_frame(look)
                                    .bg(hsla(c.panel()))
                                    .px(ui::rems(0.25f))
                                    .child(ui::div().flex_1().min_w(ui::px(0)).child(
                                        ui::kit::text_input(it->second.input).id("host-name-" + key).appearance(false).text_size(look.zoomed(12)))));
  // A refused name is explained right under its field, for as long as the tasks keep an error
  // under this key.
  if (auto err = state_.name_errors.find(key); err != state_.name_errors.end())
    name_column = std::move(name_column).child(settings::render_setting_hint(app, err->second));

  return ui::AnyElement(std::move(name_column));
}

// Collects the rows first and puts the heading above them at the end. This computer gets a name
// and an icon row; other hosts also get addresses, relay and connection. Click handlers hold a
// weak page and a copy of the host, because they run long after this call has returned.
ui::AnyElement HostsSettings::render_host_card(const records::Host& host, ui::Window& window, ui::Context<HostsSettings>& cx) {
  ui::App& app = cx.app();
  const Look look(app);
  const auto& c = look.c();
  const std::string key = host.key();
  const bool local = is_local(host);
  const std::string name = display_name(host);
  auto weak = cx.weak_view();

  std::string fallback;
  std::string name_description;
  // What an empty field stands for, said only when it is known: "Empty:" alone tells nothing.
  if (local) {
    // Empty both before the profile arrives and when it names no default; the description then
    // leaves out its "Empty:" part.
    fallback = profile_ ? profile_->default_name.value_or("") : std::string();
    name_description = "Shown in the sidebar, the host menu and this computer's pairing offers";
    if (!fallback.empty()) name_description += ". Empty: " + fallback;
  } else {
    // Clearing the field of another host brings back the name that host gives itself, so this is
    // the placeholder.
    fallback = host.name;
    name_description = host.via ? "Shown in the sidebar and the host menu, here and in the web panel"
                                : "Shown in the sidebar and the host menu, on this computer";
    if (!fallback.empty()) name_description += ". Empty: " + fallback + ", the name it gives itself";
  }

  // This computer's name comes with its server's profile: until it does, the field waits as a
  // loading bar, so that no stand-in ("This computer") sits in it as if it were the name, to be
  // saved by a blur. A profile that could not be had leaves no field either: without the key its
  // server knows this host by, a name typed there could not be saved. The failure above says why
  // and offers to try again; the field comes with the profile.
  const bool name_unknown = local && load_profile_ && !profile_;
  // One of three controls fills this: a loading bar while the profile is awaited, "Not loaded"
  // after a failure, and the field otherwise. It is set in every branch, so it can be dereferenced
  // below.
  std::optional<ui::AnyElement> name_control;
  if (name_unknown && !profile_failure_)
    name_control = views::ui::make_pulsing_placeholder_bar_with_id(app, "host-name-" + key + "-loading", look.zoomed(240), look.zoomed(32));
  else if (name_unknown)
    name_control = ui::AnyElement(name_frame(look)
                                      .id("host-name-" + key + "-unknown")
                                      .px(ui::rems(0.5f))
                                      .text_size(look.px(12))
                                      .text_color(hsla(c.fg_faint()))
                                      .child(ui::text("Not loaded")));
  else
    name_control = render_name_field(host, name, fallback, cx);
  // The identity's icon; the monitor when it has neither an appearance nor a picture.
  const entity_icon::IconIdentity identity = identity_of(host);
  // For other hosts the stored text counts, even if it cannot be decoded, so such an icon can
  // still be reset.
  const bool has_picture = local ? (profile_ && profile_->image.has_value()) : host.icon.has_value();
  // An appearance, where there is one, decides alone: if it has no custom part the icon counts as
  // standard, even with a picture present.
  const bool custom_icon = identity.appearance ? identity.appearance->custom.has_value() : has_picture;
  // Captures by reference, which is fine as long as it is called within this method: at 20 for the
  // icon row and at 16 for the heading.
  auto icon = [&](float size) { return entity_icon::render_icon(app, identity, look.zoomed(size)); };
  // An icon the local server keeps is saved under the key it knows the host by: until that is
  // known (this computer's profile not loaded) there is nothing to save it under, so the buttons
  // are unavailable like the name beside them, rather than live and doing nothing.
  const bool icon_savable =
      !tasks::hosts::managed_by_server(host) || tasks::hosts::server_key(host, routes().local_profile_key).has_value();
  auto icon_row = ui::div()
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.5f))
                      .child(ui::div().id("host-icon-" + key).flex_none().child(icon(20)))
                      .child(views::ui::new_toolkit_button("host-pick-" + key).label("Change icon\u2026")
                                 .size(ui::kit::ButtonSize::Small)
                                 .disabled(!icon_savable)
                                 .on_click([weak, host](const ui::ClickEvent&, ui::Window& w, ui::App& a) {
                                   (void)weak.update(a, [&](HostsSettings& p, ui::Context<HostsSettings>& pcx) {
                                     p.open_host_picture_picker(host, w, pcx);
                                   });
                                 }));
  // Reset is offered for an icon that differs from the standard one; otherwise there is nothing to
  // take back.
  if (custom_icon)
    icon_row = std::move(icon_row).child(views::ui::new_toolkit_button("host-reset-" + key).label("Reset")
                                             .size(ui::kit::ButtonSize::Small)
                                             .disabled(!icon_savable)
                                             .on_click([weak, host](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                                               (void)weak.update(a, [&](HostsSettings& p, ui::Context<HostsSettings>& pcx) {
                                                 p.reset_host_icon(host, pcx);
                                               });
                                             }));

  // The last argument of each row is true for the one that closes the card: Icon for this
  // computer, Connection for other hosts. A row added at the end has to take that over.
  std::vector<ui::AnyElement> rows;
  rows.push_back(ui::AnyElement(settings::render_setting_row(app, "Name", name_description, std::move(*name_control), false)));
  rows.push_back(ui::AnyElement(settings::render_setting_row(
      app, "Icon", "A glyph or its initial on a colour, or an image; the monitor otherwise", ui::AnyElement(std::move(icon_row)), local)));
  // This computer needs no way to be reached, so the rows about reaching a host are left out for
  // it.
  if (!local) {
    auto addresses = ui::div().flex_col().items_end();
    // One line per address, in the order `collect_urls` gives them, which is the order the row's
    // description speaks of.
    views::ui::extend_children_from_items(addresses.child_elements(), host.collect_urls(),
                                          [&](const std::string& url, std::size_t) { return build_address_line(app, url); });
    rows.push_back(ui::AnyElement(settings::render_setting_row(app, "Addresses", "Tried in this order; the last one that answered first",
                                                               ui::AnyElement(std::move(addresses)), false)));
    rows.push_back(ui::AnyElement(settings::render_setting_row(
        app, "Relay", "Reached through it when no address answers",
        ui::AnyElement(ui::div().text_size(look.px(12)).text_color(hsla(c.fg_muted())).child(ui::text(host.relay_url.value_or("None")))),
        false)));
    // The limit grows with the zoom: 900 at a zoom of 1, 1350 at 1.5, as larger text needs the
    // narrow layout sooner.
    const bool narrow = window.viewport_size().width < 900 * look.z;
    const auto test = state_.host_tests.find(key);
    // The iterator is compared with the end first, since a host that has not been tested has no
    // entry. While a test runs the button is disabled, so it cannot start a second one.
    const bool testing = test != state_.host_tests.end() && std::holds_alternative<tasks::hosts::HostTestState::Testing>(test->second.state);
    auto test_button = views::ui::new_toolkit_button("host-test-" + key).label(testing ? "Testing\u2026" : "Test connection")
                           .size(ui::kit::ButtonSize::Small)
                           .disabled(testing)
                           .on_click([weak, host](const ui::ClickEvent&, ui::Window&, ui::App& a) {
                             (void)weak.update(a, [&](HostsSettings& p, ui::Context<HostsSettings>& pcx) { p.test_host_connection(host, pcx); });
                           });
    // The result lines go under the whole row, still at its right edge: beside the button they
    // would widen the control past what a narrow row leaves and push the button under the text.
    auto column = ui::div().id("host-test-result-" + key).flex_col().items_end().gap(ui::rems(0.25f)).pb(ui::rems(1));
    // The result column is always built but added just when this is true; an empty one would still
    // add its bottom padding to the card.
    bool has_result = false;
    if (test != state_.host_tests.end()) {
      if (const auto* failed = std::get_if<tasks::hosts::HostTestState::Failed>(&test->second.state)) {
        column = std::move(column).child(settings::render_setting_hint(app, failed->error));
        has_result = true;
      } else if (const auto* done = std::get_if<tasks::hosts::HostTestState::Done>(&test->second.state)) {
        const auto* report = &done->report;
        // A finished test without paths and without a warning has nothing to show and counts as no
        // result.
        has_result = !report->paths.empty() || report->warning.has_value();
        // Each path gives one line, followed by its own failure text if it has one, so the advice
        // stands under the path it belongs to.
        for (const auto& path : report->paths) {
          column = std::move(column).child(render_test_line(app, path_line(path), path.status == "failed" ? c.danger() : c.fg_muted(), narrow));
          if (path.failure) column = std::move(column).child(render_test_line(app, failure_line(*path.failure), c.fg_subtle(), narrow));
        }
        // The warning concerns the report as a whole and therefore comes after all the paths.
        if (report->warning)
          column = std::move(column).child(render_test_line(app, failure_line(*report->warning), c.fg_subtle(), narrow));
      }
    }
    auto connection = ui::div().flex_col().child(settings::render_setting_row(
        app, "Connection", "Tries each way of reaching this host now: LAN, Tailscale and the relay", ui::AnyElement(std::move(test_button)), true));
    if (has_result) connection = std::move(connection).child(std::move(column));
    rows.push_back(ui::AnyElement(std::move(connection)));
  }

  auto header = ui::div()
                    .id("host-card-" + key)
                    .flex_row()
                    .items_center()
                    .gap(ui::rems(0.5f))
                    .px(ui::rems(1))
                    .mt(ui::rems(2))
                    .mb(ui::rems(0.5f))
                    .text_size(look.px(13))
                    .text_color(hsla(c.fg()))
                    .child(ui::div().id("host-header-icon-" + key).flex_none().child(icon(16)))
                    .child(ui::text(name));
  // The badge marks this computer, whose profile name alone would not tell it apart from the other
  // hosts.
  if (local)
    header = std::move(header).child(ui::div()
                                         .px(ui::rems(0.5f))
                                         .border_1()
                                         .border_color(hsla(c.line()))
                                         .rounded_full()
                                         .text_size(look.px(12))
                                         .text_color(hsla(c.fg_subtle()))
                                         .child(ui::text("This computer")));
  return ui::AnyElement(ui::div().flex_col().child(std::move(header)).child(views::ui::render_settings_card(app, std::move(rows))));
}

// One card per host, in the order of the list. The cards keep no reference to it, so a temporary
// list will do.
std::vector<ui::AnyElement> render_host_cards(HostsSettings& page, const std::vector<records::Host>& hosts, ui::Window& window,
                                              ui::Context<HostsSettings>& cx) {
  std::vector<ui::AnyElement> cards;
  cards.reserve(hosts.size());
  for (const auto& host : hosts) cards.push_back(page.render_host_card(host, window, cx));
  return cards;
}

// The list is asked for on each draw, so a host that was added or removed appears or goes with the
// next redraw, without a copy to keep in step. A failed profile read puts its notice above the
// cards but does not hide them.
ui::AnyElement HostsSettings::render(ui::Window& window, ui::Context<HostsSettings>& cx) {
  ui::App& app = cx.app();
  auto column = ui::div().id("hosts-settings").flex_col();
  // In the page's column, its words in line with the host cards' headings under it.
  if (profile_failure_)
    column = std::move(column).child(ui::div().px(ui::rems(1)).mt(ui::rems(2)).child(ui::render_part_load_failed(
        app, "the list of hosts", *profile_failure_,
        cx.listener([](HostsSettings& p, const ui::ClickEvent&, ui::Window&, ui::Context<HostsSettings>& hcx) {
          p.refresh_profile(hcx);
        }),
        "hosts-failed")));
  column = std::move(column).children(render_host_cards(*this, list_hosts_(), window, cx));
  // The page opens nothing itself; it emits a request, and whoever subscribes to it starts the
  // pairing.
  auto add = ui::kit::button("add-host", "Add a host\u2026")
                 .on_click(cx.listener([](HostsSettings&, const ui::ClickEvent&, ui::Window&, ui::Context<HostsSettings>& hcx) {
                   hcx.emit(AddHostRequested{});
                 }));
  std::vector<ui::AnyElement> rows;
  rows.push_back(ui::AnyElement(settings::render_setting_row(
      app, "Add a host",
      std::string("Pair this computer with another one running vasdel, with a pairing link or its address and code. "
                  "Remove one from the host menu"),
      ui::AnyElement(std::move(add)), true)));
  column = std::move(column).child(settings::render_control_row(
      app, "Add a host", "Every host you add shows in the host switcher, with its own workspaces and agents", false,
      std::nullopt, ui::AnyElement(views::ui::render_settings_card(app, std::move(rows)))));
  return ui::AnyElement(std::move(column));
}

// The registry has to be tested before it is fetched. The view built without one gets an empty
// list and a null loader, so its constructor skips the profile read and the page shows just the
// card for adding a host.
ui::AnyView build_hosts_settings(ui::App& app) {
  // Without a registry (a view shown outside the program) there is no host to list.
  if (!remote::registry::has_host_registry())
    return ui::AnyView(app.new_view<HostsSettings>([&](ui::Context<HostsSettings>& cx) {
      tasks::hosts::HostRoutes routes;
      // The API is looked up once, while the app is at hand, and the route hands out that same
      // object on each call.
      routes.open_local_api = [api = host_api(app)] { return api; };
      return HostsSettings([] { return std::vector<records::Host>{}; }, std::move(routes), nullptr, cx);
    }));
  const auto& registry = remote::registry::host_registry();
  return ui::AnyView(app.new_view<HostsSettings>([&](ui::Context<HostsSettings>& cx) {
    // The captures copy the registry although the local name is a reference, so the page's
    // functions do not depend on it later. The profile's key is not known yet; `routes()` adds it
    // once the profile has loaded.
    return HostsSettings([registry] { return remote::registry::load_all_hosts(registry); },
                         tasks::hosts::routes_from_registry(registry, std::nullopt),
                         [registry] { return host_profile::load_local_profile(registry); }, cx);
  }));
}

}  // namespace views::pages::hosts
