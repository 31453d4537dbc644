// A neutral person picture for someone without a portrait: a head and
// shoulders, size wide and 1.15 times as high.
import { sexCode } from "../api/helpers";

export interface SilhouetteProps {
  sex?: string | null;
  size?: number;
}

const KIND = { M: "male", F: "female", O: "unknown", U: "unknown" } as const;

export function Silhouette({ sex, size = 40 }: SilhouetteProps) {
  const kind = KIND[sexCode(sex)];
  return (
    <svg className={`silhouette ${kind}`} width={size} height={size * 1.15} viewBox="0 0 40 46" aria-hidden="true">
      <rect width="40" height="46" rx="3" className="silhouette-back" />
      <circle cx="20" cy="17" r="8" className="silhouette-figure" />
      <path d="M5 46c0-10 6.5-15.5 15-15.5S35 36 35 46z" className="silhouette-figure" />
    </svg>
  );
}
