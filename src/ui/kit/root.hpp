#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/theme.hpp"

namespace ui::kit {

enum class NotificationKind : std::uint8_t { Info, Success, Warning, Error };

// A button beside a notification's message; a click closes the notification, then runs `run`.
struct NotificationAction {
  std::string id;  // the button's element id
  std::string label;
  std::function<void(Window&, App&)> run;
};

struct Notification {
  std::string id;  // fresh and unique unless `identity` names a shown one to replace
  std::string message;
  NotificationKind kind = NotificationKind::Info;
  std::optional<std::string> identity;
  // A file on this computer the message sends the user to, to open by hand: shown on a line of its
  // own under the message, broken only after a folder separator; such a notice stays until closed,
  // since the user needs it for longer than a notice of a moment lasts.
  std::optional<std::string> path = std::nullopt;
};

// One dialog as its builder fills it in each frame.
struct Dialog {
  float width = 0;  // px; 0: 28 rem
  AnyElement title;
  std::vector<AnyElement> content;
  AnyElement footer;
  bool close_button = true;
  // Enter in the dialog (outside inputs that take Enter themselves); nothing: Enter does nothing.
  std::function<void(Window&, App&)> on_confirm;
  // Runs when the dialog is dismissed (Escape, the close button, a press on the backdrop).
  std::function<void(Window&, App&)> on_dismiss;
  bool dismiss_on_backdrop = true;
  // Centred when it opens, then kept at that top edge while its content grows or shrinks, so that
  // the controls the user points at do not move; centred again when the window changes size.
  bool keep_top = false;
};
using DialogBuilder = std::function<void(Dialog&, Window&, App&)>;

struct ImagePreview {
  ImageSource source;
  Size size;  // shown size in px
  std::string file_name;
  std::string caption;
  std::optional<std::string> action_label;
  std::function<void(Window&, App&)> on_action;
};

// Wraps a window's root view: notifications above it, the dialog stack and the image preview.
class Root {
 public:
  explicit Root(AnyView child) : child_(std::move(child)) {}
  AnyElement render(Window& window, Context<Root>& cx);

  // Shows a notification; one with the identity of a shown notification replaces it in place.
  void push_notification(Notification n, Context<Root>& cx);
  // As above, with a button beside the message.
  void push_notification(Notification n, NotificationAction action, Context<Root>& cx);
  void dismiss_notification(const std::string& id, Context<Root>& cx);
  const std::vector<Notification>& notifications() const { return notifications_; }

  void open_dialog(DialogBuilder builder, Context<Root>& cx);
  // Shows a view that draws a whole dialog itself as the window's open dialog, on the dialog
  // stack with the same backdrop, key context and dismissal.
  void open_view_dialog(AnyView view, Context<Root>& cx);
  // The view shown as the top dialog, if the top dialog is one.
  std::optional<AnyView> open_view() const;
  // Closes the top dialog without its dismiss handler.
  void close_dialog(Context<Root>& cx);
  std::size_t dialog_count() const { return dialogs_.size(); }

  void show_image_preview(ImagePreview preview, Context<Root>& cx);
  void close_image_preview(Context<Root>& cx);
  bool has_image_preview() const { return preview_.has_value(); }

 private:
  struct OpenDialog {
    DialogBuilder builder;
    std::optional<AnyView> view;
    FocusHandle focus;
    std::optional<std::uint64_t> focus_before;
    // Where a dialog that keeps its top edge was drawn centred, and in what size of window.
    struct Placed {
      float top = 0;
      Size viewport;
      bool known = false;
    };
    std::shared_ptr<Placed> placed = std::make_shared<Placed>();
  };
  void dismiss_top(Window& window, Context<Root>& cx);
  AnyElement render_dialog(std::size_t index, Window& window, Context<Root>& cx);

  AnyView child_;
  std::vector<Notification> notifications_;
  // Where the pointer stood as the first of the shown notifications came.
  std::optional<Point> pile_spot_;
  std::map<std::string, NotificationAction> actions_;  // by notification id
  std::vector<OpenDialog> dialogs_;
  std::optional<ImagePreview> preview_;
  std::uint64_t next_id_ = 0;
};

// Makes a root container for a window's view and registers it as the window's.
View<Root> make_root(Window& window, App& app, AnyView child);
// The root container of a window, if it has one.
std::optional<View<Root>> root_of(Window& window);

void push_notification(Window& window, Notification n);
void push_notification(Window& window, Notification n, NotificationAction action);
// Notifications stand in the bottom-right corner; a pile the window keeps there of its own (the
// agents' cards) tells how high it stands, and they stand above it. 0: nothing there.
void keep_notifications_above(Window& window, float height);
// Where the notifications stand in a window of size `view`: in the bottom-right corner, `bottom`
// above the window's bottom edge, unless a pile `width` wide and about `height` tall would cover
// `spot`; then in the bottom-left corner, or, when that covers it too, above it. `edge`: the
// distance kept from the window's edges.
struct PilePlace {
  bool left = false;
  float bottom = 0;
  bool operator==(const PilePlace&) const = default;
};
PilePlace place_pile(Size view, std::optional<Point> spot, float width, float height, float bottom, float edge);
// A path cut after each folder separator, each piece to be kept whole on a line where it fits.
std::vector<std::string> path_pieces(std::string_view path);
void open_dialog(Window& window, DialogBuilder builder);
void open_view_dialog(Window& window, AnyView view);
void close_dialog(Window& window);

}  // namespace ui::kit
