#include "media/velkornmouse.h"

VelkornMouse::VelkornMouse() : buttons(0), x(0), y(0) {}

void VelkornMouse::Update(const std::string&, const int&)
{
    buttons = SDL_GetMouseState(&x, &y);
}

int VelkornMouse::GetX(const std::string&, const int&) const
{
    return x;
}

int VelkornMouse::GetY(const std::string&, const int&) const
{
    return y;
}

bool VelkornMouse::operator()(const std::string&, const int&, int button) const
{
    if (button < 1 || button > 8) return false;
    return (buttons >> (button - 1)) & 1;
}
