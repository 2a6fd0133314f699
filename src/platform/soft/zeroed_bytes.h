// A block of bytes that starts zeroed without being written. A large block
// comes straight from the system as zero pages that are mapped only when
// first touched, so the bytes of a buffer nothing writes never cost a page
// fault: on a virtual machine some tens of microseconds a page, and a
// device's buffers are made with room for far more than most frames write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace talvex::soft {

class ZeroedBytes {
public:
    // Throws std::bad_alloc when the memory cannot be had.
    explicit ZeroedBytes(size_t size) : bytes_(static_cast<uint8_t*>(std::calloc(size, 1))), size_(size) {
        if (bytes_ == nullptr && size > 0) throw std::bad_alloc();
    }

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }

private:
    struct Free {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<uint8_t[], Free> bytes_;
    size_t size_;
};

}  // namespace talvex::soft
