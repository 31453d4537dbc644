// The one place an error text is shown: exactly as it came from the back
// end, with role "alert". Screens that add context put their own words
// before the text, never into it. Without an error, children become a hint.
import type { ReactNode } from "react";
import { Icon } from "./Icon";
import { useIsModernInterface } from "./interface";

export interface ErrorBannerProps {
  error?: string | null;
  onDismiss?: () => void;
  children?: ReactNode;
}

export function ErrorBanner({ error, onDismiss, children }: ErrorBannerProps) {
  const modern = useIsModernInterface();
  if (error)
    return (
      <div className="error" role="alert">
        <span className="error-text">{error}</span>
        {onDismiss && (
          <button type="button" className="error-dismiss" aria-label="Dismiss message" title="Dismiss" onClick={onDismiss}>
            {modern ? <Icon name="close" /> : "×"}
          </button>
        )}
      </div>
    );
  if (children)
    return (
      <p className="hint" role="status">
        {children}
      </p>
    );
  return null;
}
