// How a number typed into a preference field becomes a value the store
// accepts: rounded, then held within the key's range (0 to 9999 for a key
// without one; the number of kept backups within 1 to 100). Input that is
// not a number gives nothing, so the field keeps its last value.
import { valueRange } from "./store";
import type { PreferenceKey } from "./table";

const FIELD_RANGES: Partial<Record<PreferenceKey, readonly [number, number]>> = {
  "backup.keep": [1, 100],
};

export function clampPreferenceNumber(key: PreferenceKey, input: string | number): number | undefined {
  const number = typeof input === "number" ? input : input.trim() === "" ? Number.NaN : Number(input);
  if (!Number.isFinite(number)) return undefined;
  const [min, max] = FIELD_RANGES[key] ?? valueRange(key) ?? [0, 9999];
  return Math.min(max, Math.max(min, Math.round(number)));
}
