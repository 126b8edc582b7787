/*
 * Runs the ports subcommand: it parses the arguments, lists the serial port names found under the
 * sysfs folder, and prints each name, or a block of details for each with --long. ListSerialPorts
 * decides the names and their order, and a failure to list them arrives as EComPort, which becomes
 * exit status 1. With --long, each name is described through DescribePort with the same folders.
 * So --sysfs changes both the list and the details, and --by-id changes where stable names are
 * looked for.
 */
#include "PortsCommand.h"

#include "CPort.h"
#include "PortDetails.h"
#include "PortList.h"
#include "UsageAnswer.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::cli {

namespace {

constexpr const char* kPortsUsage =
    "Usage: quorvel-cli ports [--long]\n"
    "\n"
    "Lists the serial ports, one name a line, in the order of Quorvel's settings dialog: the\n"
    "system's serial devices and the virtual boards that quorvel-board --publish offers. Any\n"
    "name opens with 'quorvel-cli upload --port NAME'.\n"
    "\n"
    "Options:\n"
    "  --long              also the device each name opens and, for a USB adapter, its\n"
    "                      vendor and product id, maker, product, serial number and its\n"
    "                      stable name in /dev/serial/by-id\n"
    "  --sysfs DIR         read the system's ports from DIR instead of /sys/class/tty\n"
    "  --by-id DIR         look for stable names in DIR instead of /dev/serial/by-id\n"
    "  -h, --help          show this text\n"
    "\n"
    "Exit status: 0 listed; 1 the system's list of ports could not be read; 2 wrong usage.\n";

struct PortsOptions {
    bool longForm = false;
    bool help = false;
    // Either folder is replaced by --sysfs or --by-id.
    serial::PortDetailFolders folders;
};

// No positional argument is accepted: anything that is not one of these options is an error, even
// after --help.
std::optional<std::string> ParseOptions(int argc, char** argv, PortsOptions& options) {
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "--long") {
            options.longForm = true;
        } else if (argument == "--sysfs" || argument == "--by-id") {
            if (!hasValue) return "option " + std::string(argument) + " needs a folder";
            (argument == "--sysfs" ? options.folders.sysfsTtyRoot : options.folders.byIdFolder) =
                QString::fromLocal8Bit(argv[++i]);
        } else {
            return "unknown argument '" + std::string(argument) + "'";
        }
    }
    return std::nullopt;
}

void PrintField(const char* name, const QString& value) {
    // Empty values are skipped, so a port without USB data prints only its device and, if it has
    // one, its by-id path. Field names are left-aligned in nine columns after a four-space indent.
    if (!value.isEmpty()) std::printf("    %-9s %s\n", name, value.toLocal8Bit().constData());
}

void PrintDetails(const serial::PortDetails& port) {
    std::printf("%s\n", port.name.toLocal8Bit().constData());
    // When the device path is a link, its target follows an arrow; otherwise only the path is
    // printed.
    PrintField("device:", port.linkTarget.isEmpty() ? port.devicePath
                                                    : port.devicePath + " -> " + port.linkTarget);
    if (const auto& usb = port.usb) {
        // Printed as vendor:product.
        PrintField("usb id:", usb->vendorId + QLatin1Char(':') + usb->productId);
        PrintField("maker:", usb->manufacturer);
        PrintField("product:", usb->product);
        PrintField("serial:", usb->serialNumber);
    }
    PrintField("by-id:", port.byIdPath);
}

} // namespace

int RunPortsCommand(int argc, char** argv) {
    PortsOptions options;
    const auto error = ParseOptions(argc, argv, options);
    if (const auto status = UsageAnswer("ports", error, options.help, kPortsUsage)) return *status;
    QStringList names;
    try {
        names = serial::ListSerialPorts(options.folders.sysfsTtyRoot);
    } catch (const serial::EComPort& error) {
        std::fprintf(stderr, "quorvel-cli: cannot list the serial ports: %s\n", error.what());
        return 1;
    }
    // Names are printed in the order ListSerialPorts returned.
    for (const QString& name : names) {
        if (options.longForm)
            PrintDetails(serial::DescribePort(name, options.folders));
        else
            std::printf("%s\n", name.toLocal8Bit().constData());
    }
    return 0;
}

} // namespace quorvel::cli
