// The tracks of a deep field's points round the reference's loop (LoopTrack, DeepStep.h), by grid
// index. A set-up makes every track fresh by a flag a point, and a track is made fresh when its
// point first asks for it, by the worker that moves the point: a grid's tracks (some 19 MB) are
// never written in one go, where a set-up writes a quarter of a megabyte of flags. The memory is
// kept for the set-ups after it.
#pragma once

#include "CacheLineArray.h"
#include "DeepStep.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

class LoopTrackArray {
public:
    LoopTrackArray() = default;
    LoopTrackArray(const LoopTrackArray&) = delete;
    LoopTrackArray& operator=(const LoopTrackArray&) = delete;
    ~LoopTrackArray() {
        if (tracks) Allocator().deallocate(tracks, room);
    }

    // Whether the field follows its points round a loop (since the last Start).
    bool Active() const { return active; }
    // No tracks until the reference is seen to end on a loop.
    void Stop() { active = false; }
    // Every track fresh, for `points` points.
    void Start(std::size_t points) {
        if (room < points) {
            if (tracks) Allocator().deallocate(tracks, room);
            tracks = nullptr;  // should the allocation throw
            tracks = Allocator().allocate(points);
            room = points;
        }
        fresh.assign(points, 1);
        active = true;
    }
    // Point i's track, made fresh where it is still to be. Points apart may ask at once.
    deep_step::LoopTrack& Of(std::size_t i) {
        if (fresh[i] != 0) {
            new (&tracks[i]) deep_step::LoopTrack{};
            fresh[i] = 0;
        }
        return tracks[i];
    }
    // Point i starts afresh.
    void Renew(std::size_t i) { fresh[i] = 1; }
    // Point `to` takes point `from`'s track.
    void Copy(std::size_t from, std::size_t to) {
        fresh[to] = fresh[from];
        if (fresh[from] == 0) new (&tracks[to]) deep_step::LoopTrack(tracks[from]);
    }

private:
    // Tracks are made over one another and dropped with the memory, never destroyed.
    static_assert(std::is_trivially_destructible_v<deep_step::LoopTrack>);
    using Allocator = CacheLineAllocator<deep_step::LoopTrack>;
    deep_step::LoopTrack* tracks = nullptr;  // uninitialised where fresh
    std::vector<std::uint8_t> fresh;
    std::size_t room = 0;
    bool active = false;
};
