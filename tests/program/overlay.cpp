/*
 * Works by trial: candidate text is rendered at the place of an overlay line and compared with the
 * screenshot, and the longest text that fits gives the number. StarsShown,
 * CalculationsPerFrameShown and CameraXShown only choose the line and the text around it.
 */
#include "overlay.h"

#include "reference.h"

namespace harness {

long ReadNumber(const Image& screen, int line, const std::string& prefix, const std::string& then)
{
    const Area row = OverlayLine(line);
    // Everything right of what a rendering of the text lights up must be dark on the screen,
    // and everything up to it must match.
    auto matches = [&](const std::string& text, bool complete) {
        const Image rendered = RenderText(text, 5, row.y);
        const Area lit = LitBox(rendered, row);
        const int end = lit.w == 0 ? row.x : lit.x + lit.w;
        const Area upTo = {row.x, row.y, end - row.x, row.h};
        if (Mismatches(screen, rendered, upTo) != 0) return false;
        return !complete || LitBox(screen, {end + 1, row.y, row.w - end - 1, row.h}).w == 0;
    };
    if (!matches(prefix, false)) return -1;
    std::string digits;
    auto ends = [&] {
        return then.empty() ? matches(prefix + digits, true)
                            : matches(prefix + digits + then, false);
    };
    // Digits are found left to right: for "12" the candidates 0 and then 1 are tried, 1 fits, and
    // the next round finds 2. The end is tested before each round, and a number of more than 12
    // digits counts as unreadable.
    while (!ends()) {
        const std::size_t before = digits.size();
        for (char digit = '0'; digit <= '9' && digits.size() == before; ++digit)
            if (matches(prefix + digits + digit, false)) digits += digit;
        if (digits.size() == before || digits.size() > 12) return -1;
    }
    return digits.empty() ? -1 : std::stol(digits);
}

long StarsShown(const Image& screen)
{
    return ReadNumber(screen, 13, "Object usage: ");
}

long CalculationsPerFrameShown(const Image& screen)
{
    return ReadNumber(screen, 14, "Calculations per frame: ");
}

std::optional<long> CameraXShown(const Image& screen)
{
    // ReadNumber reports failure as -1, so the minus sign belongs to the prefix: "-512," is read
    // as 512 and negated here.
    const long left = ReadNumber(screen, 12, "Camera: -", ",");
    if (left >= 0) return -left;
    const long right = ReadNumber(screen, 12, "Camera: ", ",");
    if (right >= 0) return right;
    return std::nullopt;
}

}  // namespace harness
