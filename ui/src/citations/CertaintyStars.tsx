// A citation link's certainty as four stars, titled with the level's name.
import { useIsModernInterface } from "../kit/interface";
import { certaintyLabel, filledStars } from "./referenceNote";

export function CertaintyStars({ level }: { level: number | null | undefined }) {
  const modern = useIsModernInterface();
  const label = certaintyLabel(level);
  const filled = filledStars(level);
  // The modern layout draws empty stars hollow; the classic one draws four
  // alike and lights the filled ones. Both mark the filled ones "on".
  const stars = [0, 1, 2, 3].map((index) => (
    <span key={index} className={index < filled ? "on" : undefined}>
      {modern && index >= filled ? "☆" : "★"}
    </span>
  ));
  return (
    <span className="stars" role="img" title={label} aria-label={`Rating: ${label}`}>
      {stars}
    </span>
  );
}
