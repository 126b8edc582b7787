// The rate a host could reach on a line, for the driver rig: the plainest loop there is, run in
// the guest on the same port as quorvel-cli. It answers the board's "g" with "r" and every
// request with the next byte of the image and then the 63-byte tail, one blocking read and
// one write at a time, with nothing between them.
//   quorvel-rig-responder DEVICE IMAGE.bin

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kTailLength = 63;

int Fail(const char* what) {
    std::fprintf(stderr, "quorvel-rig-responder: %s: %s\n", what, std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: quorvel-rig-responder DEVICE IMAGE.bin\n", stderr);
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) return Fail(argv[2]);
    std::vector<std::uint8_t> stream((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    if (stream.empty()) return Fail(argv[2]);
    stream.insert(stream.end(), kTailLength, 0xFF);

    const int line = ::open(argv[1], O_RDWR | O_NOCTTY);
    if (line < 0) return Fail(argv[1]);
    termios settings{};
    if (::tcgetattr(line, &settings) != 0) return Fail("tcgetattr");
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~(CRTSCTS | CSTOPB);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    ::cfsetspeed(&settings, B115200);
    if (::tcsetattr(line, TCSANOW, &settings) != 0) return Fail("tcsetattr");
    ::tcflush(line, TCIOFLUSH);

    bool answered = false;
    std::size_t sent = 0;
    std::uint8_t received[64];
    while (sent < stream.size()) {
        const ssize_t count = ::read(line, received, sizeof received);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return Fail("read");
        for (ssize_t i = 0; i < count && sent < stream.size(); ++i) {
            const std::uint8_t request = received[i];
            const std::uint8_t* answer = nullptr;
            if (!answered && request == 'g')
                answer = reinterpret_cast<const std::uint8_t*>("r");
            else if (answered && (request == 'y' || request == 'x'))
                answer = &stream[sent++];
            if (!answer) continue; // announcements after the "r", noise
            if (::write(line, answer, 1) != 1) return Fail("write");
            answered = true;
        }
    }
    ::tcdrain(line);
    ::close(line);
    return 0;
}
