// A group of options in the option panels of the viewers: a disclosure,
// open at first, in the modern interface; a plain fieldset in the classic.
import type { ReactNode } from "react";
import { useIsModernInterface } from "./interface";
import { modernLabel } from "./labelCase";

export interface OptionGroupProps {
  legend: ReactNode;
  className?: string;
  children?: ReactNode;
}

export function OptionGroup({ legend, className, children }: OptionGroupProps) {
  const modern = useIsModernInterface();
  if (!modern)
    return (
      <fieldset className={className}>
        <legend>{legend}</legend>
        {children}
      </fieldset>
    );
  const shown = typeof legend === "string" ? modernLabel(legend) : legend;
  return (
    <details className="m-option-group" open>
      <summary>
        <span className="m-option-group__title">{shown}</span>
      </summary>
      <fieldset className={className ? `m-option-group__body ${className}` : "m-option-group__body"}>
        <legend className="m-option-group__legend">{shown}</legend>
        {children}
      </fieldset>
    </details>
  );
}
