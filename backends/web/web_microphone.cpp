/*
 * Forwards the microphone calls to the page's JavaScript object and copies its samples and error
 * text into the app's memory. opened_ guards the calls: while it is false the page is not asked,
 * and state() reports closed. state() also refreshes error_, so open(), pending() and error() all
 * pick up a failure.
 */
#include "backends/web/web_microphone.h"

#include <emscripten.h>

namespace {

// The page's side (frontends/web/page/web_microphone.js): Module.tabuhMicrophone.
EM_JS(int, tabuh_mic_open, (), { return Module.tabuhMicrophone.open() ? 1 : 0; });
// 0 closed, 1 waiting on the learner's answer, 2 open, 3 failed.
EM_JS(int, tabuh_mic_state, (), { return Module.tabuhMicrophone.stateCode(); });
// The size is in UTF-8 bytes, plus one for the closing zero that stringToUTF8 writes.
EM_JS(int, tabuh_mic_error_size, (), { return lengthBytesUTF8(Module.tabuhMicrophone.error) + 1; });
EM_JS(void, tabuh_mic_error, (char* out, int size), { stringToUTF8(Module.tabuhMicrophone.error, out, size); });
// HEAPF32 is indexed in floats of four bytes, so the byte address is divided by 4: 4096 becomes
// index 1024.
EM_JS(int, tabuh_mic_read, (float* out, int count), { return Module.tabuhMicrophone.read(HEAPF32, out >> 2, count); });
EM_JS(void, tabuh_mic_close, (), { Module.tabuhMicrophone.close(); });
EM_JS(double, tabuh_mic_dropped, (), { return Module.tabuhMicrophone.dropped; });
EM_JS(double, tabuh_mic_delay, (), { return Module.tabuhMicrophone.delay(); });

constexpr int kFailed = 3;

}  // namespace

WebMicrophone::~WebMicrophone()
{
    if (opened_)
        tabuh_mic_close();
}

bool WebMicrophone::open()
{
    // Set before asking, since state() would otherwise report closed and miss an immediate
    // failure. It stays set after a failure, so close() still reaches the page.
    opened_ = true;
    error_.clear();
    const bool asked = tabuh_mic_open() != 0;
    state();
    return asked;
}

int WebMicrophone::state() const
{
    const int s = opened_ ? tabuh_mic_state() : 0;
    if (s == kFailed) {
        std::string why(static_cast<std::size_t>(tabuh_mic_error_size()), '\0');
        tabuh_mic_error(why.data(), static_cast<int>(why.size()));
        // Cuts the string at the closing zero: "No microphone" arrives in 14 bytes and keeps 13.
        why.resize(why.find('\0'));
        error_ = why;
    }
    return s;
}

bool WebMicrophone::pending() const { return state() == 1; }

std::size_t WebMicrophone::read(std::span<float> out)
{
    if (!opened_ || out.empty())
        return 0;
    return static_cast<std::size_t>(tabuh_mic_read(out.data(), static_cast<int>(out.size())));
}

void WebMicrophone::close()
{
    if (opened_)
        tabuh_mic_close();
    // A second close(), or the destructor afterwards, then leaves the page alone. error_ keeps its
    // last reason until the next open().
    opened_ = false;
}

const std::string& WebMicrophone::error() const
{
    state();
    // The reference is to a member that later calls may rewrite, so copy the text to keep it.
    return error_;
}

std::size_t WebMicrophone::dropped() const { return opened_ ? static_cast<std::size_t>(tabuh_mic_dropped()) : 0; }

double WebMicrophone::delayS() const { return opened_ ? tabuh_mic_delay() : 0.0; }
