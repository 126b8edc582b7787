/*
 * Runs the upload subcommand: it parses the options, loads the HEX file as a P18 image, refuses an
 * empty image, then drives a BootloaderLink over a console port and view. Run builds the chain in
 * order. The TComPort gets the board's settings plus the options' changes, and CliLinkPort wraps
 * it with the image and the read slice. CliLinkView reports history and progress from the bytes
 * that port has written, and SecondsLimit bounds both waits. Connect asks the link to connect and
 * tells the outcomes apart from the port's open error, the view's state and StopRequested. Only
 * after a connection does Upload start the transfer and map the view's outcome to an exit status.
 */
#include "UploadCommand.h"

#include "CliLinkPort.h"
#include "CliLinkView.h"
#include "SecondsLimit.h"
#include "StopRequest.h"
#include "UsageAnswer.h"

#include "BootloaderLink.h"
#include "HexImageLoader.h"
#include "ProgramFoldersQt.h"
#include "posix/DeviceHolders.h"
#include "posix/PosixSerialDevice.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::cli {

namespace {

using namespace std::chrono_literals;

constexpr const char* kUploadUsage =
    "Usage: quorvel-cli upload --port NAME FILE.hex [OPTIONS]\n"
    "\n"
    "Loads FILE.hex, opens the port as Quorvel does (115200 baud, 8 data bits, no parity,\n"
    "one stop bit, XON/XOFF, DTR and RTS off), waits for the board's bootloader to say \"g\",\n"
    "answers \"r\" and sends the image and its 63-byte tail on the board's requests. Prints\n"
    "the same history lines as the window on standard error, with a progress line. Reset the\n"
    "board into its bootloader once \"Waiting MCU response...\" shows.\n"
    "\n"
    "Options:\n"
    "  --port NAME        a port of 'quorvel-cli ports', or any device path (required)\n"
    "  --baud RATE        bits per second instead of 115200\n"
    "  --parity PARITY    none (default), odd, even, mark or space\n"
    "  --flow FLOW        xonxoff (default), hardware or none\n"
    "  --wait SECONDS     how long to wait for the board's \"g\" (default 10)\n"
    "  --timeout SECONDS  how long to wait for each request of the board (default 2)\n"
    "  -h, --help         show this text\n"
    "\n"
    "Ctrl-C stops the upload as \"Stop uploading\" does and closes the port.\n"
    "\n"
    "Exit status:\n"
    "  0    uploaded\n"
    "  1    the HEX file was refused\n"
    "  2    wrong usage\n"
    "  3    the port cannot be opened\n"
    "  4    no \"g\" from the board within the wait\n"
    "  5    the board stopped asking\n"
    "  6    a serial error during the conversation\n"
    "  130  stopped by a signal\n";

// Wrong usage takes the shared constant that UsageAnswer also uses, so every subcommand returns
// the same status for it.
enum ExitStatus {
    kUploaded = 0,
    kFileRefused = 1,
    kWrongUsage = kWrongUsageStatus,
    kPortNotOpened = 3,
    kNoBootloader = 4,
    kBoardStopped = 5,
    kLineFailed = 6,
    kStopped = 130,
};

// A read attempt waits on the device at most this long, so that a board gone quiet is noticed
// this soon after its time is up; a stop is seen at once, as the signal ends the wait. A serial
// driver's line counts the wait in tenths of a second.
constexpr auto kReadSlice = 100ms;

// Baud, parity and flow stay empty unless given, so SetUpLine then leaves the board's own settings
// in place.
struct UploadOptions {
    std::string port;
    std::string file;
    std::optional<unsigned long> baud;
    std::optional<serial::TParityBits> parity;
    std::optional<serial::TFlowControl> flow;
    double waitSeconds = 10;
    double timeoutSeconds = 2;
    bool help = false;
};

// Any strtod form passes, so "1.5" and "2e1" do. Empty text, trailing text such as "3s", infinity,
// NaN, zero or below, and more than a day (86400 s) are refused. The copy gives strtod the
// terminated string that a string_view does not promise.
std::optional<double> Seconds(std::string_view text) {
    char* end = nullptr;
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), &end);
    if (copy.empty() || *end != '\0' || !std::isfinite(value) || value <= 0 || value > 86400)
        return std::nullopt;
    return value;
}

std::optional<unsigned long> BitsPerSecond(const std::string& text) {
    char* end = nullptr;
    const unsigned long rate = std::strtoul(text.c_str(), &end, 10);
    // Trailing text such as "9600x" is refused, as are a rate of 0 and anything above 100 000 000.
    if (text.empty() || *end != '\0' || rate == 0 || rate > 100'000'000) return std::nullopt;
    return rate;
}

// A name counts only if turning it into a parity and back gives the same text, ignoring case, so
// "Odd" passes and a misspelling does not.
std::optional<serial::TParityBits> Parity(const std::string& text) {
    const QString name = QString::fromStdString(text);
    const serial::TParityBits parity = serial::ParityFromText(name);
    if (serial::ParityText(parity).compare(name, Qt::CaseInsensitive) != 0) return std::nullopt;
    return parity;
}

std::optional<serial::TFlowControl> Flow(std::string_view text) {
    if (text == "none") return serial::fcNone;
    if (text == "xonxoff") return serial::fcSoftware;
    if (text == "hardware") return serial::fcHardware;
    return std::nullopt;
}

// Only these options take a value; any other argument starting with a dash is unknown.
bool TakesValue(std::string_view option) {
    for (const char* known : {"--port", "--baud", "--parity", "--flow", "--wait", "--timeout"})
        if (option == known) return true;
    return false;
}

// Takes the value of an option; an error text when it cannot.
std::optional<std::string> TakeValue(std::string_view option, const std::string& value,
                                     UploadOptions& options) {
    // For example, "--baud 0" yields "'0' is not a rate in bits per second (--baud)".
    const auto refused = [&](const char* what) {
        return "'" + value + "' is not " + what + " (" + std::string(option) + ")";
    };
    if (option == "--port") {
        options.port = value;
    } else if (option == "--baud") {
        // The assignment stores the parsed optional, which is empty on failure, and the test then
        // rejects it.
        if (!(options.baud = BitsPerSecond(value))) return refused("a rate in bits per second");
    } else if (option == "--parity") {
        if (!(options.parity = Parity(value))) return refused("none, odd, even, mark or space");
    } else if (option == "--flow") {
        if (!(options.flow = Flow(value))) return refused("xonxoff, hardware or none");
    } else if (option == "--wait" || option == "--timeout") {
        const auto seconds = Seconds(value);
        if (!seconds) return refused("a number of seconds above 0");
        (option == "--wait" ? options.waitSeconds : options.timeoutSeconds) = *seconds;
    }
    return std::nullopt;
}

// Returns an error text for wrong usage.
std::optional<std::string> ParseOptions(int argc, char** argv, UploadOptions& options) {
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The lambda advances i only when a next argument exists, so the loop steps past the
        // consumed value. A value that starts with a dash is still taken: "--port --wait" sets the
        // port to "--wait".
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (argument == "-h" || argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-') {
            if (!TakesValue(argument)) return "unknown option '" + std::string(argument) + "'";
            const std::optional<std::string> given = value();
            if (!given) return "option " + std::string(argument) + " needs a value";
            if (auto error = TakeValue(argument, *given, options)) return error;
        } else if (options.file.empty()) {
            options.file = argument;
        } else {
            return std::string("more than one HEX file");
        }
    }
    // Help skips the checks for a missing port or file, but an error already returned in the loop
    // still wins.
    if (options.help) return std::nullopt;
    if (options.port.empty()) return std::string("no port (--port NAME)");
    if (options.file.empty()) return std::string("no HEX file");
    return std::nullopt;
}

// The window's line, then what the options change.
void SetUpLine(serial::TComPort& port, const UploadOptions& options) {
    port.SetEvents({}); // nothing to light: no event thread
    // The order matters: the window's line settings and default rate come first, then the port
    // name, and only then the options' overrides, so a given option always wins.
    serial::SetBoardLineSettings(port);
    port.SetBaudRate(serial::kBoardBaudRate);
    port.SetPort(QString::fromLocal8Bit(options.port.c_str()));
    // A rate in the list is set through its enumerator. Any other rate, such as one the list
    // lacks, goes through brCustom with the number itself. The upper limit of 100 000 000 keeps it
    // within qint32.
    if (const auto rate = options.baud) {
        const serial::TBaudRate listed = serial::BaudRateFromText(QString::number(*rate));
        if (serial::BaudRateValue(listed) == *rate) {
            port.SetBaudRate(listed);
        } else {
            port.SetBaudRate(serial::brCustom);
            port.SetCustomBaudRate(static_cast<qint32>(*rate));
        }
    }
    if (options.parity) port.Parity()->SetBits(*options.parity);
    if (options.flow) port.FlowControl()->SetFlowControl(*options.flow);
}

// Why the port did not open. A setting the driver would have replaced by another is EINVAL
// to the system, and "Invalid argument" says too little.
const char* OpenFailureText(const std::optional<serial::EComPort>& error) {
    if (error && error->ErrorCode() == serial::CError_SetStateFailed)
        return "its driver cannot make the rate, format or flow control asked for";
    if (error && error->SystemError() > 0) return std::strerror(error->SystemError());
    return "unknown reason";
}

int ReportOpenFailure(const CliLinkPort& line, const serial::TComPort& port) {
    const QString path = port.Port();
    // Without an error object the reason is 0, so neither hint below is printed.
    const int reason = line.OpenError() ? line.OpenError()->SystemError() : 0;
    std::fprintf(stderr, "quorvel-cli: cannot open %s: %s\n", path.toLocal8Bit().constData(),
                 OpenFailureText(line.OpenError()));
    if (reason == EBUSY) {
        // The port name is turned into the device path with the program folder, and the lookup
        // then names the other processes holding that device.
        const QString device = serial::posix::DevicePath(path, common::qt::ProgramFolder());
        const auto holders = serial::posix::OtherHolders(device.toLocal8Bit().toStdString());
        if (!holders.empty())
            std::fprintf(stderr, "quorvel-cli: %s is in use by %s\n",
                         device.toLocal8Bit().constData(),
                         serial::posix::HoldersText(holders).c_str());
    }
    if (reason == EACCES || reason == EPERM)
        std::fputs("quorvel-cli: serial devices belong to the group dialout; join it with\n"
                   "  sudo adduser $USER dialout\n"
                   "and log in again.\n",
                   stderr);
    return kPortNotOpened;
}

// Opens the port and waits for "g"; kUploaded when the board answered.
int Connect(link::BootloaderLink& link, const CliLinkPort& line, const CliLinkView& view,
            const serial::TComPort& port, const UploadOptions& options) {
    // The checks after this call tell its endings apart in order: an open failure, then a
    // connected state, then a stop. Anything else is taken as the bootloader wait running out.
    link.ConnectOrDisconnect();
    if (line.OpenError()) return ReportOpenFailure(line, port);
    if (view.State() == link::LinkState::Connected) return kUploaded;
    if (StopRequested()) return kStopped;
    std::fprintf(stderr, "quorvel-cli: no \"g\" from the board within %g s\n", options.waitSeconds);
    return kNoBootloader;
}

int Upload(link::BootloaderLink& link, const CliLinkPort& line, const CliLinkView& view,
           std::size_t streamLength) {
    link.BeginOrStopUpload();
    // A missing outcome is treated as a line failure, which returns the same status as LineFailed.
    switch (view.Outcome().value_or(link::UploadOutcome::LineFailed)) {
    case link::UploadOutcome::Finished:
        return kUploaded;
    case link::UploadOutcome::Aborted:
        return kStopped;
    case link::UploadOutcome::TimedOut:
        std::fprintf(stderr, "quorvel-cli: the board stopped asking after %zu of %zu bytes\n",
                     line.StreamBytesWritten(), streamLength);
        return kBoardStopped;
    case link::UploadOutcome::LineFailed:
        break;
    }
    return kLineFailed;
}

int Run(const UploadOptions& options, const image::FirmwareBytes& image) {
    serial::TComPort port;
    SetUpLine(port, options);
    // The stream is the image plus the fixed tail. A 131072-byte image, for example, gives 131135
    // bytes to report.
    const std::size_t streamLength = image.size() + link::kTailLength;
    CliLinkPort line(port, image, kReadSlice);
    // Whether standard error is a terminal selects between a line redrawn in place and one line
    // per tenth.
    ProgressReport progress(stderr, ::isatty(STDERR_FILENO) == 1);
    // The lambda holds line by reference. line is declared earlier than view and so is destroyed
    // after it, which keeps the reference valid while the view exists.
    CliLinkView view(progress, streamLength, [&line] { return line.StreamBytesWritten(); });
    link::BootloaderLink link(line, view);
    // Fractional seconds become whole nanoseconds, truncated by duration_cast: 1.5 gives 1 500 000
    // 000 ns.
    const auto seconds = [](double value) {
        return std::chrono::duration_cast<SecondsLimit::Clock::duration>(
            std::chrono::duration<double>(value));
    };
    // The first limit bounds the wait for "g", the second each of the board's requests.
    SecondsLimit limit(seconds(options.waitSeconds), seconds(options.timeoutSeconds));
    link.SetWaitLimit(limit);
    // Signals are hooked only now, after parsing and loading, so a Ctrl-C before this point ends
    // the program in the default way.
    StopOnSignals();
    try {
        const int connected = Connect(link, line, view, port, options);
        if (connected != kUploaded) return connected;
        return Upload(link, line, view, streamLength);
    } catch (const std::exception& error) {
        // The link has closed the port already; the error is what the user needs to read.
        std::fprintf(stderr, "quorvel-cli: %s\n", error.what());
        return kLineFailed;
    }
}

} // namespace

int RunUploadCommand(int argc, char** argv) {
    UploadOptions options;
    const auto error = ParseOptions(argc, argv, options);
    if (const auto status = UsageAnswer("upload", error, options.help, kUploadUsage))
        return *status;
    image::LoadedImage loaded;
    // The family is always P18 here; this command has no --family option.
    const auto result = image::LoadHexFile(options.file, image::McuFamily::P18, loaded);
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", result.message.c_str());
        return kFileRefused;
    }
    // An image with no data is refused before any port is opened.
    if (loaded.FirmwareImage.empty()) {
        std::fprintf(stderr, "quorvel-cli: %s holds no data to upload\n", options.file.c_str());
        return kFileRefused;
    }
    return Run(options, loaded.FirmwareImage);
}

} // namespace quorvel::cli
