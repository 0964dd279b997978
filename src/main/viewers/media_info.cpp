// ZELMediaInfo: what `mediainfo` reports about a media file or a stream address. Every run of
// the program happens on a worker thread (it can take seconds on a large file or a stream),
// and its text is handed to the interface thread. The colour keys have the program write an
// HTML, XML or text report next to the file, or into "/tmp" for network addresses.
#include <string>

#include "viewers.h"

namespace fm::viewers {

namespace {

py::Ref wait_text(const py::Call& c) {
    return join({tr(c, "Getting detailed media info. This need a few seconds, depends on streams/containers/cpu, etc"),
                 py::str("...\n"), tr(c, "Please be patient"), py::str("...")});
}

void set_label(const py::Ref& self, const char* key, const py::Ref& text) { self.item(key).call("setText", text); }

// ------------------------------------------------------------------------------ screen

py::Ref init(py::Call& c) {
    py::Ref self = c[0];
    global_or_import(c, "Screen", "Screens.Screen").attr("__init__")(self, c[1]);
    self.set_attr("skinName", py::str("ZELMediaInfo"));
    self.set_attr("movie_path_filename", c[2]);
    self.set_item("actions", hostkit::action_map(c, self,
                                                 {"OkCancelActions", "EPGSelectActions", "WizardActions",
                                                  "ColorActions", "NumberActions", "MenuActions",
                                                  "MoviePlayerActions", "SetupActions"},
                                                 {{"cancel", "cancel"},
                                                  {"up", "pageUp"},
                                                  {"down", "pageDown"},
                                                  {"red", "cancel"},
                                                  {"green", "ToHtml"},
                                                  {"yellow", "ToXml"},
                                                  {"blue", "ToTxt"}},
                                                 -1));
    py::Ref label = global_or_import(c, "Label", "Components.Label");
    self.set_item("key_red", label(tr(c, "Exit")));
    self.set_item("key_green", label(""));
    self.set_item("key_yellow", label(""));
    self.set_item("key_blue", label(""));
    self.set_item("details", global_or_import(c, "ScrollLabel", "Components.ScrollLabel")(wait_text(c)));
    self.attr("onLayoutFinish").call("append", self.attr("layoutFinished"));
    return py::None();
}

py::Ref layoutFinished(py::Call& c) {
    c[0].call("layoutFinished2", "");
    return py::None();
}

// Starts a run (on a worker thread) with the report option kept on the screen; `run` is the
// run's body. The command is fixed now, so a later request does not change what this run does.
void start_run(const py::Call& c, const py::Ref& self, const py::Ref& option, py::Body run) {
    set_label(self, "key_green", py::str(""));
    set_label(self, "key_yellow", py::str(""));
    set_label(self, "key_blue", py::str(""));
    self.item("details").call("setText", wait_text(c));
    self.set_attr("outputfile", option);
    self.set_attr("t", py::start_worker(c.globals(), "", std::move(run)));
}

py::Ref layoutFinished2(py::Call& c) {
    py::Ref self = c[0];
    py::Ref option = c[1];
    py::Ref run = self.attr("dajInfo");
    start_run(c, self, option, [run, option](py::Call&) -> py::Ref {
        run(option);
        return py::None();
    });
    return py::None();
}

// Shows a run's text on the screen, on the interface thread (c is the call that made the run, for
// its module's texts); a screen closed meanwhile gets nothing.
void show_on_screen(const py::Call& c, const py::Ref& self, const py::Ref& text) {
    if (!hostkit::screen_is_open(self)) return;
    try {
        self.item("details").call("setText", text);
        set_label(self, "key_green", tr(c, "To .HTML"));
        set_label(self, "key_yellow", tr(c, "To .XML"));
        set_label(self, "key_blue", tr(c, "To .TXT"));
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::KeyError) && !e.matches(py::exc::AttributeError)) throw;
    }
}

// The program's text for one run with the option, as the screen shows it.
py::Ref run_program(const py::Ref& self, const std::string& option) {
    std::string cmd = "/usr/bin/mediainfo " + py::shell_quote(self.attr("movie_path_filename").str()) + option;
    return self.call("execute", cmd).call("replace", "\t\t  :", "::");
}

// Posts a run's text to the interface thread, from the run's worker thread.
void show_result(const py::Call& c, const py::Ref& self, const py::Ref& text) {
    py::post_to_ui([c, self, text] { show_on_screen(c, self, text); });
}

// dajInfo(self, outputfile=None): one run, on its worker thread. Without an option it takes
// the screen's latest one.
py::Ref dajInfo(py::Call& c) {
    py::Ref self = c[0];
    // A run whose thread starts only after the screen closed has nothing left to do.
    if (!hostkit::screen_is_open(self)) return py::None();
    py::Ref option = c[1].is_none() ? self.attr("outputfile") : c[1];
    show_result(c, self, run_program(self, option.str()));
    return py::None();
}

// ------------------------------------------------------------------------------ reports

// One report run, on its worker thread. The program writes the report into a private temporary
// file beside the report's name, renamed over that name once the program has ended: a link
// planted there (the reports of addresses go into the shared /tmp) is replaced, never followed,
// and a report that the program left empty (a file that has gone) replaces nothing. Where no
// file can be made (a read-only medium, a folder that does not exist) the program runs without
// a report and its text is shown all the same.
void report_run(const py::Call& c, const py::Ref& self, const std::string& output_option, const py::Ref& report) {
    if (!hostkit::screen_is_open(self)) return;
    py::Ref text;
    try {
        hostkit::write_through_temp(report, {hostkit::AtLink::replace, py::Ref()},
                                    [&](const py::Ref& temp, const py::Ref& file) {
                                        text = run_program(self, output_option + " --Logfile=" + py::shell_quote(temp.as_text()));
                                        return py::import("os").call("fstat", file.call("fileno")).attr("st_size") > 0;
                                    });
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::OSError)) throw;
        console(c, {py::str(" --main--ZELMediaInfo--report: "), hostkit::error_text(e)});
    }
    if (!text) text = run_program(self, output_option);
    show_result(c, self, text);
}

// A report request: the report goes next to the media file, or into "/tmp" for an address; the
// screen keeps the option as it names the report (outputfile), the folder and the name.
py::Ref request_report(py::Call& c, const char* output_option, const char* ending) {
    py::Ref self = c[0];
    auto [folder, name] = py::unpack<2>(py::import("os.path").call("split", self.attr("movie_path_filename")));
    self.set_attr("file", name);
    for (const char* scheme : {"http", "rtsp", "ftp"}) {
        if (folder.call("startswith", scheme).truthy()) {
            folder = py::str("/tmp");
            break;
        }
    }
    self.set_attr("putanja", folder);
    py::Ref report = folder + "/" + name + ending;
    const std::string option(output_option);
    start_run(c, self, py::str(option + " --Logfile=" + py::shell_quote(report.as_text())),
              [self, option, report](py::Call& w) -> py::Ref {
                  report_run(w, self, option, report);
                  return py::None();
              });
    return py::None();
}

py::Ref toHtml(py::Call& c) { return request_report(c, " --Output=HTML", ".MEDIAINFO.html"); }
py::Ref toXml(py::Call& c) { return request_report(c, " --Output=XML", ".MEDIAINFO.xml"); }
py::Ref toTxt(py::Call& c) { return request_report(c, "", ".MEDIAINFO.txt"); }

py::Ref cancel(py::Call& c) {
    c[0].call("close");
    return py::None();
}

py::Ref pageUp(py::Call& c) {
    c[0].item("details").call("pageUp");
    return py::None();
}

py::Ref pageDown(py::Call& c) {
    c[0].item("details").call("pageDown");
    return py::None();
}

// execute(self, cmd): the file manager's runner. A stream address may carry a user name and
// password: the console shows them masked ("http://***@host/x").
py::Ref execute(py::Call& c) { return hostkit::execute(c[1], hostkit::CommandEcho::credentials_masked); }

// The class's methods in the order the class defines them.
const hostkit::MethodRow kMethods[] = {
    {"__init__", "self, session, movie_path_filename", init},
    {"layoutFinished", "self", layoutFinished},
    {"layoutFinished2", "self, outputfile=''", layoutFinished2},
    {"dajInfo", "self, outputfile=None", dajInfo},
    {"ToHtml", "self", toHtml},
    {"ToXml", "self", toXml},
    {"ToTxt", "self", toTxt},
    {"cancel", "self", cancel},
    {"pageUp", "self", pageUp},
    {"pageDown", "self", pageDown},
    {"execute", "self, cmd", execute},
};

}  // namespace

void add_media_info_methods(py::ClassBuilder& cls) { hostkit::add_methods(cls, kMethods); }

}  // namespace fm::viewers
