// A value kept on the heap only once something is written into it. The
// document model holds details that almost every record leaves empty; boxing
// them keeps each record small (one pointer instead of the whole struct), so
// reading a large file touches far less memory. The box behaves as a plain
// value: copies are deep, and an empty box equals a default-constructed
// value, so the model's defaulted comparisons keep their meaning.
#pragma once

#include <memory>

namespace qvl::gedcom {

template <typename T>
class Boxed {
 public:
  Boxed() = default;
  Boxed(const Boxed& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;
  ~Boxed() = default;

  Boxed& operator=(const Boxed& other) {
    if (this == &other) return *this;
    if (!other.value_)
      value_.reset();
    else if (value_)
      *value_ = *other.value_;
    else
      value_ = std::make_unique<T>(*other.value_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;

  //! The value; a shared default-constructed one while nothing was written.
  const T& get() const { return value_ ? *value_ : empty(); }

  //! The value to change, made on first use.
  T& edit() {
    if (!value_) value_ = std::make_unique<T>();
    return *value_;
  }

  //! Stores a value; a default one leaves an empty box empty.
  void assign(T value) {
    if (value_)
      *value_ = std::move(value);
    else if (!(value == empty()))
      value_ = std::make_unique<T>(std::move(value));
  }

  //! Whether a value was ever made (it may still equal the default).
  bool allocated() const { return value_ != nullptr; }

  friend bool operator==(const Boxed& a, const Boxed& b) { return a.get() == b.get(); }

 private:
  static const T& empty() {
    static const T instance{};
    return instance;
  }

  std::unique_ptr<T> value_;
};

}  // namespace qvl::gedcom
