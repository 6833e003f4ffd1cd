%TSKEQUILIBRIA  Equilibria of a plant model and their stability.
%   E = TSKEQUILIBRIA(PLANT, NAME, VALUE, ...) finds where PLANT, a model in
%   state-space layout (its first m inputs the state x, one per output, the
%   rest the external inputs u), settles: f(x, u) = 0 when its outputs are
%   the derivative ('continuous', the default) or f(x, u) = x when they are
%   the next state ('discrete'). Newton's method with the closed-form
%   Jacobian starts from a grid of points over the states' ranges, and
%   duplicates are merged. E is a struct array, one element per equilibrium
%   in increasing order of x, with the fields
%     x            the state (a column of m values)
%     u            the external inputs there (a column of q values)
%     A            the loop's Jacobian: the plant's A, or A + B K with K the
%                  controller's Jacobian
%     eigenvalues  the eigenvalues of A (a column, complex where they are)
%     verdict      'stable', 'unstable' or 'marginal', by the reading's rule
%                  (real parts below 0, or moduli below 1, within 1e-9)
%     residual     the largest |f(x, u)| (or |f(x, u) - x|)
%     in_range     whether x and u are within the plant's input ranges
%   It is 1-by-0 when none is found.
%
%   The options (names in any case):
%     'Reading'     'continuous' (default) or 'discrete'
%     'U'           the external inputs (q values; default zeros), or, with
%                   a controller, what is added to its outputs
%     'Controller'  a model of the state whose outputs are u: the closed loop
%     'Starts'      Newton's starts per state (7)
%   PLANT and the controller are read as subsystem reads its model.
%
%   Errors: tsk:arguments (wrong arguments or options), tsk:model (a model
%   that cannot be read or used), tsk:file (a file that cannot be read),
%   tsk:evaluation (models that cannot be evaluated, or a controller that
%   does not fit the plant).
%
%   Example:
%     folder = fileparts(which('tskequilibria'));
%     e = tskequilibria(fullfile(folder, 'tank.fis'), ...
%                       'Controller', fullfile(folder, 'level_controller.fis'));
%     [e.x, e.u, e.eigenvalues], e.verdict
%
%   See also tsksim, tsklinearize.
