// [D23] The tap latch of the flavours whose buttons are keys (desktop and web): a
// key that goes down and up again between two button snapshots still counts
// as held once.
#pragma once

#include "platform/platform.h"

class TapLatch {
  public:
    void press(int button) { pressed |= buttonBit(button); }
    // Whether anything went down since the last snapshot.
    bool any() const { return pressed != 0; }
    // The buttons that went down since the last call; forgotten with it.
    ButtonSet take()
    {
        const ButtonSet taken = pressed;
        pressed = 0;
        return taken;
    }
    // Forgets the taps unread, as a pause does.
    void drop() { pressed = 0; }

  private:
    ButtonSet pressed = 0;
};
