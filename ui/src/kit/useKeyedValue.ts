// A value its owner builds anew on every render although what it holds
// changes seldom: the key names everything in it that matters, so effects
// that depend on the value run again only when the key changes.
import { useRef } from "react";

/** `value` as it was when `key` last changed. */
export function useKeyedValue<T>(value: T, key: string): T {
  const held = useRef({ key, value });
  if (held.current.key !== key) held.current = { key, value };
  return held.current.value;
}
