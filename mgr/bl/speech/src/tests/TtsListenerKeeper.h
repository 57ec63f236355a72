#pragma once

#include "tts/NullTtsController.h"

namespace speechtest {

// The TTS controller as the speech controller sees it: it keeps the listener.
class TtsListenerKeeper : public bl::mgr::tts::NullTtsController {
public:
    bool addListener(IListener* l) override {
        listener = l;
        return true;
    }
    bool removeListener(IListener* l) override {
        if (listener == l) listener = nullptr;
        return true;
    }
    IListener* listener = nullptr;
};

}  // namespace speechtest
