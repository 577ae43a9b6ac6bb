#pragma once

#include <string>

#include "platform/microphone.h"

// The microphone in the browser, through the page's side
// (frontends/web/page/web_microphone.js, reached as Module.tabuhMicrophone):
// opening asks getUserMedia and returns at once, and pending() holds until
// the learner answers the browser's prompt; a refusal or no device ends the
// wait with the reason in a few words ("Microphone refused", "No
// microphone") and nothing captured. The page's capture worklet brings the
// frames to 48 kHz mono and queues them in a bounded ring on the page's
// thread, which read() drains into the app's memory; frames that found the
// ring full are counted by dropped(). delayS() is the time since the newest
// message of frames came, plus the track's own buffering as the browser
// reports it.
class WebMicrophone : public Microphone {
public:
    WebMicrophone() = default;
    ~WebMicrophone() override;
    WebMicrophone(const WebMicrophone&) = delete;
    WebMicrophone& operator=(const WebMicrophone&) = delete;

    bool open() override;
    bool pending() const override;
    std::size_t read(std::span<float> out) override;
    void close() override;
    const std::string& error() const override;
    std::size_t dropped() const override;
    double delayS() const override;

private:
    // The page's state (0 closed, 1 waiting, 2 open, 3 failed); on a failure, its reason into error_.
    int state() const;

    bool opened_ = false;
    mutable std::string error_;
};
