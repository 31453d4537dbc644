// Helpers for lists as long as a whole tree. Spreading such a list into a
// call (Math.max(...boxes), stack.push(...children)) overflows the call
// stack on large charts; these loop instead.

export function largest(values: Iterable<number>, fallback = -Infinity): number {
  let result = fallback;
  for (const value of values) if (value > result) result = value;
  return result;
}

export function smallest(values: Iterable<number>, fallback = Infinity): number {
  let result = fallback;
  for (const value of values) if (value < result) result = value;
  return result;
}

export function pushAll<T>(target: T[], values: Iterable<T>): void {
  for (const value of values) target.push(value);
}
