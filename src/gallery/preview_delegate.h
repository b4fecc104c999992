#pragma once

// What a preview page asks of its screen.
class PreviewDelegate {
public:
    virtual ~PreviewDelegate() = default;
    // Plays the screen's current item.
    virtual void playVideo() = 0;
};
