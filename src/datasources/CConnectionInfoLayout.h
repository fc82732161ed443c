#pragma once

namespace tavo {

/// The expand and collapse arithmetic of the connection information window,
/// in twips: the frame grows to hold the connection-string box with the same
/// excess below it, the OK button keeps its gap to the frame and the window
/// its gap below the button. Collapsing gives back the heights recorded at load.
class CConnectionInfoLayout {
  public:
    struct Heights {
        int frameHeight = 0;
        int okTop = 0;
        int windowHeight = 0;
        friend bool operator==(const Heights&, const Heights&) = default;
    };

    /// Records the layout of the loaded window.
    CConnectionInfoLayout(int windowHeight, int okTop, int frameHeight)
        : recorded_{frameHeight, okTop, windowHeight} {}

    /// The expanded layout from the current one: the frame's top and height,
    /// the OK button's top and height, the window height, and the
    /// connection-string box's top and height inside the frame.
    static Heights Expanded(int frameTop, int frameHeight, int okTop, int okHeight,
                            int windowHeight, int boxTop, int boxHeight);

    /// The layout recorded at load.
    const Heights& Collapsed() const { return recorded_; }

  private:
    Heights recorded_;
};

}  // namespace tavo
