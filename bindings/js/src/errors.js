/** A failure of the package or the engine's helper, with a short code. */
export class ZembraError extends Error {
  /**
   * `code`: 'memory' (the module's memory cannot hold it), 'argument' (an
   * unknown section name), 'freed' (the result was freed), 'load' (the
   * module cannot be loaded), or another status of the helper.
   */
  constructor(code, message) {
    super(message);
    this.name = 'ZembraError';
    this.code = code;
  }
}
