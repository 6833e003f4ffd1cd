tsk equilibria tank.fis --controller level_controller.fis --precision 6
