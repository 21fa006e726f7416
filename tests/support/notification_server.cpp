#include "support/notification_server.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace quillbay::test {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = R"xml(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg direction="out" type="as" name="capabilities"/></method>
    <method name="Notify">
      <arg direction="in" type="s" name="app_name"/>
      <arg direction="in" type="u" name="replaces_id"/>
      <arg direction="in" type="s" name="app_icon"/>
      <arg direction="in" type="s" name="summary"/>
      <arg direction="in" type="s" name="body"/>
      <arg direction="in" type="as" name="actions"/>
      <arg direction="in" type="a{sv}" name="hints"/>
      <arg direction="in" type="i" name="expire_timeout"/>
      <arg direction="out" type="u" name="id"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u" name="id"/></method>
    <method name="GetServerInformation">
      <arg direction="out" type="s" name="name"/>
      <arg direction="out" type="s" name="vendor"/>
      <arg direction="out" type="s" name="version"/>
      <arg direction="out" type="s" name="spec_version"/>
    </method>
    <signal name="NotificationClosed"><arg type="u" name="id"/><arg type="u" name="reason"/></signal>
    <signal name="ActionInvoked"><arg type="u" name="id"/><arg type="s" name="action_key"/></signal>
  </interface>
</node>)xml";

}  // namespace

std::string NotificationServer::Notice::ActionKey(const std::string& label) const {
  for (std::size_t i = 0; i + 1 < actions.size(); i += 2)
    if (actions[i + 1] == label) return actions[i];
  return "";
}

NotificationServer::NotificationServer() : thread_([this] { Run(); }) {
  std::unique_lock lock(mutex_);
  settled_.wait_for(lock, std::chrono::seconds(10), [this] { return settledDone_; });
  EXPECT_TRUE(owned_) << "the notification server did not get its name on the session bus";
}

NotificationServer::~NotificationServer() {
  {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [this] { return settledDone_; });
  }
  if (loop_) g_main_loop_quit(loop_);
  thread_.join();
}

bool NotificationServer::Owned() const {
  const std::lock_guard lock(mutex_);
  return owned_;
}

std::vector<NotificationServer::Notice> NotificationServer::Notices() const {
  const std::lock_guard lock(mutex_);
  return notices_;
}

void NotificationServer::Invoke(std::uint32_t id, const std::string& key) {
  g_dbus_connection_emit_signal(connection_, nullptr, kPath, kName, "ActionInvoked",
                                g_variant_new("(us)", id, key.c_str()), nullptr);
  g_dbus_connection_emit_signal(connection_, nullptr, kPath, kName, "NotificationClosed",
                                g_variant_new("(uu)", id, 2u), nullptr);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

struct NotificationServerCalls {
  static void OnMethodCall(GDBusConnection*, const char*, const char*, const char*,
                           const char* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, void* selfPointer);
};

void NotificationServerCalls::OnMethodCall(GDBusConnection*, const char*, const char*, const char*,
                                           const char* method, GVariant* parameters,
                                           GDBusMethodInvocation* invocation, void* selfPointer) {
  auto* self = static_cast<NotificationServer*>(selfPointer);
  const std::string name = method;
  if (name == "GetCapabilities") {
    const char* capabilities[] = {"actions", "body", nullptr};
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(^as)", const_cast<char**>(capabilities)));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(ssss)", "tests", "Quillbay", "1", "1.2"));
  } else if (name == "CloseNotification") {
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    g_dbus_connection_emit_signal(self->connection_, nullptr, kPath, kName, "NotificationClosed",
                                  g_variant_new("(uu)", id, 3u), nullptr);
  } else if (name == "Notify") {
    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    gint32 timeout = 0;
    GVariantIter* actions = nullptr;
    GVariant* hints = nullptr;
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                  &actions, &hints, &timeout);
    NotificationServer::Notice notice{0, app, summary, body, {}};
    const char* action = nullptr;
    while (g_variant_iter_next(actions, "&s", &action)) notice.actions.push_back(action);
    g_variant_iter_free(actions);
    g_variant_unref(hints);
    {
      const std::lock_guard lock(self->mutex_);
      notice.id = replaces != 0 ? replaces : ++self->lastId_;
      self->notices_.push_back(notice);
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", notice.id));
  } else {
    g_dbus_method_invocation_return_dbus_error(
        invocation, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");
  }
}

void NotificationServer::Run() {
  context_ = g_main_context_new();
  g_main_context_push_thread_default(context_);
  const auto settle = [this](bool owned) {
    const std::lock_guard lock(mutex_);
    if (settledDone_) return;
    owned_ = owned;
    settledDone_ = true;
    settled_.notify_all();
  };
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address)
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
  g_free(address);
  GDBusNodeInfo* node = connection_ ? g_dbus_node_info_new_for_xml(kInterface, &error) : nullptr;
  guint registration = 0;
  guint owner = 0;
  static const GDBusInterfaceVTable vtable = {
      &NotificationServerCalls::OnMethodCall, nullptr, nullptr, {}};
  if (node)
    registration = g_dbus_connection_register_object(connection_, kPath, node->interfaces[0],
                                                     &vtable, this, nullptr, &error);
  if (registration != 0) {
    struct Settle {
      std::function<void(bool)> call;
    };
    auto* settleCall = new Settle{settle};
    owner = g_bus_own_name_on_connection(
        connection_, kName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        [](GDBusConnection*, const char*, void* data) { static_cast<Settle*>(data)->call(true); },
        [](GDBusConnection*, const char*, void* data) { static_cast<Settle*>(data)->call(false); },
        settleCall, [](void* data) { delete static_cast<Settle*>(data); });
    loop_ = g_main_loop_new(context_, FALSE);
    g_main_loop_run(loop_);
  } else {
    if (error) ADD_FAILURE() << "notification server: " << error->message;
    settle(false);
  }
  if (error) g_error_free(error);
  if (owner) g_bus_unown_name(owner);
  if (registration) g_dbus_connection_unregister_object(connection_, registration);
  if (node) g_dbus_node_info_unref(node);
  if (connection_) {
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  if (loop_) g_main_loop_unref(loop_);
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

}  // namespace quillbay::test
