#include "qc/KWeighting.h"

#include <cmath>

namespace skyfold::render
{

KWeighting kWeightingFor(unsigned long rate)
{
    constexpr double pi = 3.14159265358979323846;
    const double shelfK = std::tan(pi * 1681.974450955533 / (double)rate);
    const double shelfQ = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + shelfK / shelfQ + shelfK * shelfK;
    const std::array<double, 3> shelfB = {(vh + vb * shelfK / shelfQ + shelfK * shelfK) / a0,
                                          2.0 * (shelfK * shelfK - vh) / a0,
                                          (vh - vb * shelfK / shelfQ + shelfK * shelfK) / a0};
    const std::array<double, 3> shelfA = {1.0, 2.0 * (shelfK * shelfK - 1.0) / a0,
                                          (1.0 - shelfK / shelfQ + shelfK * shelfK) / a0};

    const double passK = std::tan(pi * 38.13547087602444 / (double)rate);
    const double passQ = 0.5003270373238773;
    const std::array<double, 3> passB = {1.0, -2.0, 1.0};
    const std::array<double, 3> passA = {
        1.0, 2.0 * (passK * passK - 1.0) / (1.0 + passK / passQ + passK * passK),
        (1.0 - passK / passQ + passK * passK) / (1.0 + passK / passQ + passK * passK)};

    const auto product = [](const std::array<double, 3>& p, const std::array<double, 3>& r)
    {
        return std::array<double, 5>{p[0] * r[0], p[0] * r[1] + p[1] * r[0],
                                     p[0] * r[2] + p[1] * r[1] + p[2] * r[0],
                                     p[1] * r[2] + p[2] * r[1], p[2] * r[2]};
    };
    return {product(shelfB, passB), product(shelfA, passA)};
}

} // namespace skyfold::render
