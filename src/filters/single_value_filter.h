#pragma once

#include <cmath>

#include "filters/filter_parameters.h"

// A filter with one real parameter that starts at the value where it changes nothing. `Base`
// is the kind of filter (PointFilter, FusableFilter).
template <typename Base> class SingleValueFilter : public Base {
public:
    bool isNeutral() const override { return isNeutralValue(value_.get()); }
    // Runs on the processing thread.
    void freezeParameters() override { value_.freeze(); }
    // Runs on the processing thread.
    bool isFrozenNeutral() const override { return isNeutralValue(value_.frozen()); }

protected:
    explicit SingleValueFilter(double neutral) : neutral_(neutral), value_(neutral) {}

    // Any thread. A value that is not a finite number is ignored: it has no picture to give.
    void setValue(double value)
    {
        if (std::isfinite(value))
            value_.set(value);
    }
    double value() const { return value_.get(); }
    // Runs on the processing thread: the value for the current picture.
    double frozenValue() const { return value_.frozen(); }

    virtual bool isNeutralValue(double value) const { return value == neutral_; }

private:
    const double neutral_;
    FilterParameters<double> value_;
};
