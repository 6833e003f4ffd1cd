%TSKSIM  Simulate a plant model, alone or under its controller.
%   [T, X, U, Y] = TSKSIM(PLANT, X0, NAME, VALUE, ...) simulates PLANT, a
%   model in state-space layout: with m outputs and n >= m inputs, its first
%   m inputs are the state x and the other q = n - m the external inputs u.
%   The run starts from the state X0 (m values) at t = 0 and gives a row at
%   each t = k * Dt, k = 0, 1, ..., Steps: T is a column of the times, X
%   the states (rows-by-m), U the external inputs (rows-by-q) and Y the
%   plant's outputs f(x, u) there (rows-by-m).
%
%   The options (names in any case):
%     'Reading'        'discrete' (default): the outputs are the next state,
%                      x(k+1) = f(x(k), u(k)), one step of the model per row;
%                      'continuous': the outputs are the derivative,
%                      dx/dt = f(x, u), integrated with adaptive steps
%                      (Dormand-Prince 5(4)), the rows sampling the solution
%     'Steps'          the rows after the first
%     'Until'          the last time instead: Steps = floor(Until / Dt)
%     'Dt'             the time between rows (1)
%     'U'              a table of the external inputs over time, one row
%                      [t u1 ... uq] per time, times increasing
%     'Interpolation'  'hold' (default: each row's values until the next
%                      time) or 'linear' (straight lines between rows)
%     'Controller'     a model of the state (m inputs) whose q outputs are
%                      u: the closed loop; with 'U' as well, the table's
%                      values are added to the controller's outputs
%     'RelTol', 'AbsTol'  the continuous integration's tolerances on each
%                      state (1e-6 and 1e-9)
%   Without 'Steps' or 'Until', the last time of 'U' ends the run.
%
%   A variable seen outside its range gives a warning tsk:range (once per
%   variable: the step, the time and the value); a NaN or a divergence ends
%   the run with a warning tsk:stopped naming the step and the time, and the
%   rows up to there are returned. PLANT and the controller are read as
%   subsystem reads its model.
%
%   Errors: tsk:arguments (wrong arguments or options), tsk:model (a model
%   that cannot be read or used), tsk:file (a file that cannot be read),
%   tsk:evaluation (models that cannot be evaluated, or a controller that
%   does not fit the plant).
%
%   Example:
%     folder = fileparts(which('tsksim'));
%     [t, x, u] = tsksim(fullfile(folder, 'tank.fis'), 0.2, 'Reading', 'continuous', ...
%                        'Controller', fullfile(folder, 'level_controller.fis'), ...
%                        'Until', 20, 'Dt', 4);
%     [t x u]
%
%   See also tskequilibria, tskeval, tsklinearize.
