// Planner errors: thrown while a document is built, they fail the render with their text.

export type ColumnsErrorCode = 'invalid-spec' | 'multiple-fill' | 'fixed-exceeds-total';
export type PlanErrorCode = 'invalid-plan' | 'tail-too-tall' | 'chrome-reserve' | 'row-too-tall';

export class ColumnsError extends Error {
  constructor(message: string, readonly code: ColumnsErrorCode) {
    super(message);
    this.name = 'ColumnsError';
  }
}

export class PlanError extends Error {
  constructor(message: string, readonly code: PlanErrorCode) {
    super(message);
    this.name = 'PlanError';
  }
}
