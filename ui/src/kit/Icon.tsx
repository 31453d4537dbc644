// A 24 by 24 line icon in the current text colour, by name or by a path of
// its own.
import { ICON_PATHS, type IconName } from "./iconPaths";

export interface IconProps {
  name?: IconName;
  /** A drawing of the caller's own, used when no name is given. */
  path?: string;
  className?: string;
}

export function Icon({ name, path, className }: IconProps) {
  const drawing = name ? ICON_PATHS[name] : path;
  return (
    <svg
      className={className ? `modern-icon ${className}` : "modern-icon"}
      width="24"
      height="24"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.65"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
      data-icon={name}
    >
      {drawing && <path d={drawing} />}
    </svg>
  );
}
