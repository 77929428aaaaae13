// SPDX-License-Identifier: MIT
// What a routine of the shell prints, caught in memory: the report, the
// usage and the replay line are written to a stream, and the tests read
// back exactly the bytes a player would see.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A stream that keeps in memory what is printed to it, until text() closes
// it; closed unread when it goes out of scope.
struct CapturedStream {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);

    CapturedStream() = default;
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;
    ~CapturedStream()
    {
        if (stream) std::fclose(stream);
        std::free(buffer);
    }

    // Everything printed so far; the stream is closed then.
    std::string text()
    {
        if (stream) std::fclose(stream);
        stream = nullptr;
        return buffer ? std::string(buffer, size) : std::string();
    }
};

// What `print` writes into the stream it is given.
template <typename Print>
std::string printed(Print print)
{
    CapturedStream captured;
    print(captured.stream);
    return captured.text();
}
