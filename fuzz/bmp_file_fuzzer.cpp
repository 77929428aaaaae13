// SPDX-License-Identifier: MIT
// The loader's file layer under the fuzzer: the bytes become a file in
// memory that load_bmp opens by name, as the game opens "1.bmp". Its picture
// must be the one parse_bmp makes of the same bytes; a refusal must show the
// parse's message once, in a box captioned "Error", and the same line on
// standard error, which is caught so that it stays out of the fuzzer's log.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "picture_checks.h"
#include "recording_message_box.h"
#include "render/bmp.h"

// Present when a sanitizer is linked in: it sends the sanitizer's reports to
// the real standard error while load_bmp's goes to the capture. The name and
// the file descriptor passed as a pointer are the sanitizer's own.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

int file_fd = -1;       // the file in memory that holds the bytes
std::string file_name;  // the name load_bmp opens it by
int errors_fd = -1;     // takes load_bmp's standard error while it runs

void require_call(bool succeeded, const char* call)
{
    require(succeeded, call, "success", std::strerror(errno));
}

void open_files_once()
{
    if (file_fd >= 0) return;
    file_fd = memfd_create("kelvaron_fuzz.bmp", MFD_CLOEXEC);
    errors_fd = memfd_create("kelvaron_fuzz_stderr", MFD_CLOEXEC);
    require_call(file_fd >= 0 && errors_fd >= 0, "memfd_create");
    file_name = "/proc/self/fd/" + std::to_string(file_fd);
    if (__sanitizer_set_report_fd) {
        const int report_fd = dup(STDERR_FILENO);
        require_call(report_fd >= 0, "dup of standard error");
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(report_fd)));
    }
}

void write_file(const uint8_t* data, size_t size)
{
    require_call(ftruncate(file_fd, 0) == 0, "ftruncate");
    for (size_t done = 0; done < size;) {
        const ssize_t wrote = pwrite(file_fd, data + done, size - done, static_cast<off_t>(done));
        require_call(wrote > 0, "pwrite");
        done += static_cast<size_t>(wrote);
    }
}

// load_bmp with its standard error caught; returns what it wrote there.
std::string load_catching_errors(RgbImage** image)
{
    require_call(ftruncate(errors_fd, 0) == 0 && lseek(errors_fd, 0, SEEK_SET) == 0,
                 "emptying the capture");
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    require_call(saved >= 0 && dup2(errors_fd, STDERR_FILENO) >= 0, "redirecting standard error");
    *image = load_bmp(file_name.c_str());
    std::fflush(stderr);
    const bool restored = dup2(saved, STDERR_FILENO) >= 0;
    close(saved);
    require_call(restored, "restoring standard error");
    const off_t length = lseek(errors_fd, 0, SEEK_CUR);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (!text.empty())
        require_call(pread(errors_fd, text.data(), text.size(), 0) == length,
                     "reading the capture");
    return text;
}

void check_told(BmpFailure reason, const std::string& errors)
{
    const std::string message = bmp_failure_message(reason, file_name.c_str());
    require(recorded_boxes.size() == 1, "a refusal shows one box", "1 box",
            std::to_string(recorded_boxes.size()) + " boxes");
    const RecordedBox& box = recorded_boxes.front();
    require(box.caption == "Error", "the box's caption", "\"Error\"", "\"" + box.caption + "\"");
    require(box.text == message, "the box tells the parse's reason", "\"" + message + "\"",
            "\"" + box.text + "\"");
    const std::string line = bmp_failure_line(reason, file_name.c_str());
    require(errors == line, "standard error tells the box's text", "\"" + line + "\"",
            "\"" + errors + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    open_files_once();
    BmpFailure reason = BmpFailure::none;
    RgbImage* expected = parse_bmp(data, size, &reason);
    check_parse_result(expected, reason);
    if (size == 0) reason = BmpFailure::open_failed;  // an empty file cannot be had at all

    write_file(data, size);
    recorded_boxes.clear();
    RgbImage* loaded = nullptr;
    const std::string errors = load_catching_errors(&loaded);
    require_same_picture(expected, loaded, "load_bmp gives parse_bmp's picture of the file");
    if (loaded) {
        require(recorded_boxes.empty(), "a loaded picture shows no box", "0 boxes",
                std::to_string(recorded_boxes.size()) + " boxes");
        require(errors.empty(), "a loaded picture writes no error", "\"\"", "\"" + errors + "\"");
    } else {
        check_told(reason, errors);
    }
    free_rgb_image(loaded);
    free_rgb_image(expected);
    return 0;
}
