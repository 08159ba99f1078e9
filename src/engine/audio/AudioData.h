#pragma once
// What an audio backend made of a clip's bytes; only the backend that decoded it can play it.
namespace hearth::engine {

// Decoded samples of one clip, in the form the backend that decoded them plays.
class AudioData {
public:
    explicit AudioData(double seconds) : seconds_(seconds) {}
    virtual ~AudioData() = default;
    double seconds() const { return seconds_; }

private:
    double seconds_;
};

} // namespace hearth::engine
