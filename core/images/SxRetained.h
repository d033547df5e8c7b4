#pragma once

#include <utility>

//==============================================================================
/**
    Holds one reference to an intrusively counted object (any SxSmartPtr type) and
    gives it back when it goes away, so an early return or an exception can never
    leak an image or release it twice.

    The count of a new image starts at 1 for its creator, so a freshly made image is
    taken over with adopt() (no extra retain); an image somebody else keeps is shared
    with share() (one retain). Copies retain, destruction and reset() release, and
    release() hands the reference over to a caller that manages it by hand.
*/
template <typename T>
class SxRetained
{
public:
    SxRetained() noexcept = default;
    SxRetained (std::nullptr_t) noexcept {}

    /** Takes over the caller's reference (a new image, or one handed over). */
    static SxRetained adopt (T* object) noexcept      { SxRetained r; r.object = object; return r; }

    /** Adds a reference of its own to an object the caller keeps. */
    static SxRetained share (T* object) noexcept      { if (object != nullptr) object->retain(); return adopt (object); }

    SxRetained (const SxRetained& other) noexcept : object (other.object)   { if (object != nullptr) object->retain(); }
    SxRetained (SxRetained&& other) noexcept : object (std::exchange (other.object, nullptr)) {}

    SxRetained& operator= (const SxRetained& other) noexcept
    {
        SxRetained copy (other);
        std::swap (object, copy.object);
        return *this;
    }

    SxRetained& operator= (SxRetained&& other) noexcept
    {
        SxRetained moved (std::move (other));
        std::swap (object, moved.object);
        return *this;
    }

    ~SxRetained()                                       { reset(); }

    /** Gives back the reference held (if any) and takes over `newObject`'s reference. */
    void reset (T* newObject = nullptr) noexcept
    {
        T* old = std::exchange (object, newObject);
        if (old != nullptr) old->release();
    }

    /** Hands the reference to the caller without releasing it. */
    [[nodiscard]] T* release() noexcept                 { return std::exchange (object, nullptr); }

    T* get() const noexcept                             { return object; }
    T* operator->() const noexcept                      { return object; }
    T& operator*() const noexcept                       { return *object; }
    explicit operator bool() const noexcept             { return object != nullptr; }

    bool operator== (const T* other) const noexcept     { return object == other; }
    bool operator!= (const T* other) const noexcept     { return object != other; }

private:
    T* object = nullptr;
};
