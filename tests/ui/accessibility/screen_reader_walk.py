#!/usr/bin/python3
"""A new user's first steps, driven through the accessibility tree alone (AT-SPI), as a screen
reader or a GUI test driver sees the program: accessible names and roles, the text interface and
the "Press" action; no coordinates, no object names.

  screen_reader_walk.py APP SERVICE

Starts the stand-in service (SERVICE) with demo data and the application (APP) against it,
then: the sign-in form reads text set through the accessibility interface (an e-mail address
alone gives only the password's error), signs in, opens the Projects section and the first
demo project, adds a folder on its "Gallery" page and opens that folder's gallery. The
password field is found by its name and role and reads as dots. Without a display or a
session bus it runs itself under xvfb-run and dbus-run-session. CTest runs it as
ui_screen_reader_walk; by hand: screen_reader_walk.py build/src/pivra-studio
build/service/pivra-service.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

STEP_TIMEOUT = 30
FOLDER = "Screen reader folder"


def rerun_with_display_and_bus():
    if os.environ.get("DISPLAY") and os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        return
    if os.environ.get("PIVRA_A11Y_WRAPPED"):
        sys.exit("screen_reader_walk: no display or session bus even under xvfb-run")
    env = dict(os.environ, PIVRA_A11Y_WRAPPED="1")
    command = [sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        command = ["dbus-run-session", "--"] + command
    if not os.environ.get("DISPLAY"):
        command = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24"] + command
    sys.exit(subprocess.call(command, env=env))


class Failure(Exception):
    pass


def wait_for(what, check, timeout=STEP_TIMEOUT):
    """Polls `check` until it returns something true; its value is returned."""
    end = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.1)


def start_service(binary, data):
    service = subprocess.Popen([binary, "--port", "0", "--data", data, "--seed", "demo", "--dev"],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    values = {}
    for line in service.stdout:
        if line.strip() == "ready":
            break
        key, _, value = line.partition(": ")
        values[key.strip()] = value.strip()
    else:
        raise Failure("the stand-in service did not start")
    return service, values


def start_accessibility_bus():
    """The AT-SPI bus of this session; the application connects to it when it starts."""
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    from gi.repository import Gio, GLib

    def address():
        try:
            reply = Gio.bus_get_sync(Gio.BusType.SESSION, None).call_sync(
                "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                GLib.VariantType.new("(s)"), Gio.DBusCallFlags.NO_AUTO_START, 1000, None)
            return reply.unpack()[0]
        except GLib.Error:
            return None
    wait_for("the accessibility bus", address)
    return launcher


class Tree:
    """Finds what a screen reader finds: showing objects by role and name."""

    def __init__(self, pyatspi, app):
        self.pyatspi = pyatspi
        self.app = app

    def showing(self, node=None):
        node = node or self.app
        try:
            children = [c for c in node if c is not None]
        except Exception:
            return
        for child in children:
            try:
                if not child.getState().contains(self.pyatspi.STATE_SHOWING):
                    continue
            except Exception:
                continue
            yield child
            yield from self.showing(child)

    def find(self, role, name):
        for node in self.showing():
            try:
                if node.getRole() == role and (name(node.name) if callable(name) else node.name == name):
                    return node
            except Exception:
                continue
        return None

    def wait(self, role, name, what=None):
        return wait_for(what or repr(name), lambda: self.find(role, name))

    def texts(self):
        names = []
        for node in self.showing():
            try:
                if node.name:
                    names.append(node.name)
            except Exception:
                pass
        return names

    def dump(self):
        lines = []
        for node in self.showing():
            try:
                lines.append("%s %r" % (node.getRoleName(), node.name))
            except Exception:
                pass
        return "\n".join(lines)


def press(node):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == "Press":
            actions.doAction(i)
            return
    raise Failure("%r has no Press action" % node.name)


def type_into(node, text, secret=False):
    node.queryEditableText().setTextContents(text)
    shown = node.queryText().getText(0, -1)
    if secret:
        # A password reads as the dots the window shows, one for each character.
        if len(shown) != len(text) or any(c in text for c in shown):
            raise Failure("the password field %r reads %r after a password was set" % (node.name, shown))
    elif shown != text:
        raise Failure("the field %r shows %r after %r was set" % (node.name, shown, text))


def walk(pyatspi, app, email_address, secret):
    tree = Tree(pyatspi, app)
    R = pyatspi

    # Sign-in: both fields are named; the password field as a password field.
    email = tree.wait(R.ROLE_TEXT, "Email Id", "the e-mail field")
    password = tree.wait(R.ROLE_PASSWORD_TEXT, "Password", "the password field, named")
    login = tree.wait(R.ROLE_PUSH_BUTTON, "Login")

    # The form sees the e-mail address set through the accessibility interface.
    type_into(email, email_address)
    press(login)
    wait_for("the password's error", lambda: "Password can't be empty." in tree.texts())
    if "Email can't be empty." in tree.texts():
        raise Failure("the form did not see the e-mail address set through the accessibility interface")

    type_into(password, secret, secret=True)
    press(login)

    # Home: the Projects section, then the first demo project.
    press(tree.wait(R.ROLE_PAGE_TAB, "Projects", "the Projects destination of the home screen"))
    press(tree.wait(R.ROLE_PUSH_BUTTON, "Riya & Kabir", "the first project's card"))

    # The workspace's digital galleries: add a folder.
    press(tree.wait(R.ROLE_PAGE_TAB, "Gallery", "the workspace's Gallery page"))
    press(tree.wait(R.ROLE_PUSH_BUTTON, "Add Folder"))
    name = tree.wait(R.ROLE_TEXT, "Folder Name", "the folder dialog's field, named")
    type_into(name, FOLDER)
    press(tree.wait(R.ROLE_PUSH_BUTTON, "Create"))

    # The new folder opens its gallery.
    press(tree.wait(R.ROLE_PUSH_BUTTON, "Open folder " + FOLDER, "the new folder's row"))
    tree.wait(R.ROLE_LABEL, "Digital Gallery : " + FOLDER, "the gallery screen's title")
    tree.wait(R.ROLE_PAGE_TAB, "Gallery Settings", "the gallery screen's side navigation")


def main():
    rerun_with_display_and_bus()
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    app_binary, service_binary = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="pivra-a11y.")
    processes = []
    try:
        service, values = start_service(service_binary, os.path.join(scratch, "service"))
        processes.append(service)
        processes.append(start_accessibility_bus())
        import pyatspi

        env = dict(os.environ,
                   PIVRA_API_BASE_URL=values["base_url"], PIVRA_PROBE_URL=values["probe_url"],
                   PIVRA_GALLERY_SITE_URL=values["gallery_site_url"],
                   PIVRA_AI_REGISTRATION_URL=values["ai_registration_url"],
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        log = open(os.path.join(scratch, "app.log"), "w")
        app_process = subprocess.Popen([app_binary], env=env, stdout=log, stderr=subprocess.STDOUT)
        processes.append(app_process)

        def application():
            if app_process.poll() is not None:
                raise Failure("the application ended with %s" % app_process.returncode)
            for candidate in pyatspi.Registry.getDesktop(0):
                try:
                    if candidate is not None and any(w is not None and w.name == "Pivra Studio" for w in candidate):
                        return candidate
                except Exception:
                    continue
            return None
        app = wait_for("the application in the accessibility tree", application, 60)
        try:
            walk(pyatspi, app, values["demo_email"], values["demo_password"])
        except Failure:
            print("--- what the accessibility tree shows:\n" + Tree(pyatspi, app).dump())
            raise
        print("screen_reader_walk: signed in, opened a project, added a folder and opened its gallery")
        return 0
    except Failure as failure:
        print("screen_reader_walk: FAILED: %s" % failure)
        log_path = os.path.join(scratch, "app.log")
        if os.path.exists(log_path):
            print("--- application log:\n" + open(log_path).read()[-4000:])
        return 1
    finally:
        for process in reversed(processes):
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
