// The web view's local storage as the front end uses it. Keys begin with the
// product word; a key that is absent is read under the earlier product's
// word instead, so settings made before the rename still count. Every
// failure of the storage (absent, refused, full) is ignored: the caller then
// works from its defaults.

const PRODUCT_PREFIX = "quorvel";
const EARLIER_PREFIX = "vantrelo";

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

/** The stored text of `key`, falling back to the earlier product's key. */
export function readLocal(key: string): string | null {
  try {
    const store = storage();
    if (!store) return null;
    const value = store.getItem(key);
    if (value !== null || !key.startsWith(PRODUCT_PREFIX)) return value;
    return store.getItem(EARLIER_PREFIX + key.slice(PRODUCT_PREFIX.length));
  } catch {
    return null;
  }
}

export function writeLocal(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    // A full or refused storage only loses the mirror.
  }
}

export function removeLocal(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // As above.
  }
}
